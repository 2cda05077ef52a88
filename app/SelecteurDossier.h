// Sélecteur de dossier : le dossier choisi est celui que l'utilisateur a tapé, cliqué ou
// ouvert en dernier.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "app/DialogueFichiers.h"

class SelecteurDossier : public DialogueFichiers {
    Q_OBJECT

  public:
    explicit SelecteurDossier(QWidget* Parent = nullptr);

    // Chemin absolu du dossier validé par la dernière présentation ; vide si annulée.
    QString DossierChoisi() const { return DossierChoisi_; }

    // Les derniers dossiers catalogués, dans la barre latérale après les places de Qt et dans
    // l'historique de la liste « Regarder dans » ; ceux qui n'existent plus sont omis.
    void ProposerRecents(const QStringList& Dossiers);

    void accept() override;

  protected:
    void showEvent(QShowEvent* Evenement) override;

  private:
    QString CheminDuChampNom() const;

    QString DossierChoisi_;
    // Les places que Qt met d'office dans la barre latérale.
    QList<QUrl> PlacesDeQt_;
};
