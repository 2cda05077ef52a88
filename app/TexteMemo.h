// Forme du texte de Memo1 : la liste arborescente avec des fins de ligne simples.
#pragma once

#include <QString>
#include <string_view>

// Chaque CR LF devient LF ; la dernière fin de ligne reste, Memo1 finit par une ligne vide.
QString TexteDuMemo(std::string_view TexteTXT);
