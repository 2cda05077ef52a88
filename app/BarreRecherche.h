// La barre de recherche sous Memo1 : un texte, « Précédent », « Suivant », et ce qu'a donné
// la dernière recherche.
#pragma once

#include <QWidget>

#include "app/RechercheTexte.h"

class QLabel;
class QLineEdit;
class QPushButton;
class VueListe;

class BarreRecherche : public QWidget {
    Q_OBJECT

  public:
    BarreRecherche(VueListe& Vue, QWidget* Parent = nullptr);

    // Montre la barre, le texte cherché tout sélectionné pour être remplacé d'une frappe.
    void Ouvrir();
    void Fermer();
    // Sélectionne la correspondance suivante ou précédente dans la vue ; sans texte, ouvre.
    void Chercher(SensRecherche Sens);

    QLineEdit* Champ;
    QPushButton* BoutonPrecedent;
    QPushButton* BoutonSuivant;
    QPushButton* BoutonFermer;
    // « Texte introuvable », ou rien.
    QLabel* Etat;

  protected:
    bool eventFilter(QObject* Objet, QEvent* Evenement) override;

  private:
    VueListe& Vue_;
};
