// Textes de Qt en français : la traduction de Qt, complétée des quelques textes
// qu'elle ne couvre pas encore (colonne « Type » des dialogues de fichiers).
#pragma once

#include <QTranslator>

class TraductionsFrancaises : public QTranslator {
  public:
    // Charge qtbase_fr depuis les traductions de Qt ; faux quand elles manquent.
    bool Charger();

    QString translate(const char* Contexte, const char* Source, const char* Precision = nullptr,
                      int Nombre = -1) const override;
    bool isEmpty() const override { return false; }
};
