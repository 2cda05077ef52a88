// Icône de Clicharbre, tirée des ressources du programme.
#pragma once

#include <QIcon>

QIcon IconeClicharbre();
