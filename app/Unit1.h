// La fenêtre principale, ses deux commandes, et le texte CSV du dernier parcours.
#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "app/CurseurOccupe.h"
#include "app/Interactions.h"

class BarreRecherche;
class DialogueFichiers;
class ExecutionCatalogue;
class QCheckBox;
class QFrame;
class SelecteurDossier;
class QLabel;
class QPushButton;
class VueListe;
struct ReglagesParcours;

// Texte CSV du dernier parcours réussi, en UTF-8 : octet pour octet ce que le
// moteur a produit, même pour un nom qui n'est pas de l'UTF-8 valide.
extern std::string CSVGlobal;

class TForm1 : public QWidget {
    Q_OBJECT

  public:
    explicit TForm1(InteractionsFenetre Interactions = InteractionsReelles(),
                    QWidget* Parent = nullptr);
    ~TForm1() override;

    VueListe* Memo1;
    QFrame* Panel1;
    QLabel* Label1;
    QPushButton* Button1;
    SelecteurDossier* FileOpenDialog1;
    QPushButton* Button2;
    DialogueFichiers* SaveDialog1;
    // Chaque case est retenue d'une session à l'autre et désactivée pendant un parcours ;
    // elle compte à partir du parcours suivant.
    QCheckBox* CaseTousFormats;
    QCheckBox* CaseVideos;
    QCheckBox* CaseAnnexes;
    QCheckBox* CaseSource;
    // La progression pendant un parcours, puis le compte du catalogue qu'il a montré.
    QLabel* LigneProgression;
    // Visible pendant un parcours seulement.
    QPushButton* BoutonAnnuler;
    // Sous Memo1, ouverte par Ctrl+F.
    BarreRecherche* Recherche;

    void Button1Click(QObject* Sender);
    void Button2Click(QObject* Sender);
    void Annuler();
    // Catalogue ce dossier (octets du chemin), comme s'il venait du sélecteur ; rien pendant
    // un parcours.
    void Cataloguer(const std::string& Dossier);
    // Catalogue de nouveau le dossier montré ; rien avant un premier catalogue.
    void CatalogueDeNouveau();
    // Ouvre avec le programme du bureau l'image ou le dossier de la ligne Ligne de Memo1.
    void OuvrirLigne(std::size_t Ligne);
    // Les quatre cases, dans l'ordre du panneau et de la tabulation.
    std::array<QCheckBox*, 4> Cases() const;
    bool ParcoursEnCours() const { return Execution_ != nullptr; }
    // Le chemin, en octets, de ce que montre la ligne Ligne de Memo1 (0 : la racine) ; rien
    // hors des lignes d'un catalogue.
    std::optional<std::string> CheminDeLaLigne(std::size_t Ligne) const;

  signals:
    // Un parcours est fini, quelle qu'en soit l'issue, erreur éventuelle déjà montrée.
    void FinParcours();

  protected:
    void closeEvent(QCloseEvent* Evenement) override;
    void dragEnterEvent(QDragEnterEvent* Evenement) override;
    void dragMoveEvent(QDragMoveEvent* Evenement) override;
    void dropEvent(QDropEvent* Evenement) override;
    void changeEvent(QEvent* Evenement) override;

  private:
    void ConstruireDisposition();
    void ConstruireCases();
    void ConstruireRaccourcis();
    QString NomProposePourLeCSV() const;
    ReglagesParcours ReglagesDesCases() const;
    void Evenement(const std::function<void()>& Methode);
    void LancerParcours(const std::string& Dossier);
    void TerminerParcours();
    void AfficherProgression(const catalogue::Progression& Etat);
    void ModeParcours(bool EnCours);
    void AbandonnerParcours();

    InteractionsFenetre Interactions_;
    // Enfant de la fenêtre ; nul hors d'un parcours.
    ExecutionCatalogue* Execution_ = nullptr;
    std::optional<CurseurOccupe> Curseur_;
    // Un parcours a réussi : sa liste est à l'écran et son CSV dans CSVGlobal.
    bool CatalogueAffiche_ = false;
    // Sa racine et l'entrée de chaque ligne, remplacées avec Memo1 et CSVGlobal.
    std::string RacineAffichee_;
    std::string EntreesAffichees_;
    // « N images dans M dossiers » du catalogue montré ; vide après un arrêt ou un échec.
    QString Resume_;
};

// L'unique fenêtre du programme, tant qu'elle existe.
extern TForm1* Form1;
