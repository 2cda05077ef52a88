// Sélecteur de dossier : le dossier choisi est celui que l'utilisateur a tapé, cliqué ou
// ouvert en dernier.
#pragma once

#include <QString>

#include "app/DialogueFichiers.h"

class SelecteurDossier : public DialogueFichiers {
    Q_OBJECT

  public:
    explicit SelecteurDossier(QWidget* Parent = nullptr);

    // Chemin absolu du dossier validé par la dernière présentation ; vide si annulée.
    QString DossierChoisi() const { return DossierChoisi_; }

    void accept() override;

  protected:
    void showEvent(QShowEvent* Evenement) override;

  private:
    QString CheminDuChampNom() const;

    QString DossierChoisi_;
};
