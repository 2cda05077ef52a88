#include "app/Unit1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>
#include <utility>

#include "app/AffichageErreur.h"
#include "app/BarreRecherche.h"
#include "app/DialogueFichiers.h"
#include "app/ExecutionCatalogue.h"
#include "app/Icone.h"
#include "app/Reglages.h"
#include "app/SelecteurDossier.h"
#include "app/TitreApplication.h"
#include "app/VueListe.h"
#include "catalogue/dates/ParametresFormat.h"
#include "catalogue/sorties/FichierCsv.h"
#include "catalogue/sorties/SortieEntrees.h"
#include "catalogue/sorties/TexteProgression.h"
#include "catalogue/systeme/Chemins.h"

std::string CSVGlobal;
TForm1* Form1 = nullptr;

namespace {

const char* const TitreFenetre = "Clicharbre 2.0 — catalogue de photos";

// Après « Annuler », le temps laissé au parcours pour finir avant que la fenêtre ne le
// lâche ; avec l'attente de son fil à la destruction, la fenêtre est au repos en moins
// d'une seconde.
constexpr int DelaiDeLArret = 500;

// Entre deux cases d'une rangée.
constexpr int EcartDesCases = 16;
// À la taille la plus petite, à droite de ce qui doit rester visible.
constexpr int MargeMinimale = 16;

// Chaque case à la largeur de son texte, qui n'est jamais coupé.
void PlacerRangee(std::initializer_list<QCheckBox*> Rangee, QPoint Debut) {
    int X = Debut.x();
    for (QCheckBox* Case : Rangee) {
        const QSize Taille = Case->sizeHint();
        Case->setGeometry(X, Debut.y(), Taille.width(), std::max(Taille.height(), 24));
        X += Taille.width() + EcartDesCases;
    }
}

// Noms de fichiers Linux : des octets, que Qt code en UTF-8.
std::string CheminMoteur(const QString& Chemin) { return QFile::encodeName(Chemin).toStdString(); }

QString NomAffichable(const std::string& Chemin) {
    return QFile::decodeName(QByteArray::fromStdString(Chemin));
}

// L'adresse d'un chemin en octets : un nom qui n'est pas de l'UTF-8 garde ses octets, codés
// en %XX, là où QUrl::fromLocalFile les aurait remplacés.
QUrl AdresseDuChemin(const std::string& Chemin) {
    const QString Nom = NomAffichable(Chemin);
    if (QFile::encodeName(Nom).toStdString() == Chemin) return QUrl::fromLocalFile(Nom);
    return QUrl::fromEncoded("file://" + QByteArray::fromStdString(Chemin).toPercentEncoding("/"));
}

// Le dossier d'un glisser-déposer : le premier fichier local ; pour un fichier, son dossier.
std::optional<std::string> DossierDepose(const QMimeData* Donnees) {
    if (Donnees == nullptr || !Donnees->hasUrls()) return std::nullopt;
    for (const QUrl& Adresse : Donnees->urls()) {
        if (!Adresse.isLocalFile()) continue;
        const QFileInfo Element(Adresse.toLocalFile());
        return CheminMoteur(Element.isDir() ? Element.absoluteFilePath() : Element.absolutePath());
    }
    return std::nullopt;
}

// Les textes du moteur, ceux de la ligne de commande aussi.
QString TexteDeLaLigne(const catalogue::Progression& Etat) {
    return QString::fromStdString(catalogue::TexteProgression(Etat));
}

}  // namespace

TForm1::TForm1(InteractionsFenetre Interactions, QWidget* Parent)
    : QWidget(Parent), Interactions_(std::move(Interactions)) {
    ConstruireDisposition();
    connect(Button1, &QPushButton::clicked, this,
            [this] { Evenement([this] { Button1Click(Button1); }); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { Evenement([this] { Button2Click(Button2); }); });
    connect(BoutonAnnuler, &QPushButton::clicked, this,
            [this] { Evenement([this] { Annuler(); }); });
    connect(Memo1, &VueListe::LigneActivee, this,
            [this](std::size_t Ligne) { Evenement([this, Ligne] { OuvrirLigne(Ligne); }); });
    ConstruireRaccourcis();
    setAcceptDrops(true);
}

void TForm1::ConstruireRaccourcis() {
    const auto Raccourci = [this](const QKeySequence& Touches, auto Methode) {
        auto* Nouveau = new QShortcut(Touches, this);
        connect(Nouveau, &QShortcut::activated, this, [this, Methode] { Evenement(Methode); });
    };
    // Un bouton désactivé ne se laisse pas cliquer : Ctrl+S avant un catalogue, Ctrl+O
    // pendant un parcours ne font rien.
    Raccourci(QKeySequence(Qt::CTRL | Qt::Key_O), [this] { Button1->click(); });
    Raccourci(QKeySequence(Qt::CTRL | Qt::Key_S), [this] { Button2->click(); });
    Raccourci(QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { close(); });
    Raccourci(QKeySequence(Qt::Key_F5), [this] { CatalogueDeNouveau(); });
    Raccourci(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { Recherche->Ouvrir(); });
    Raccourci(QKeySequence(Qt::Key_F3), [this] { Recherche->Chercher(SensRecherche::Suivant); });
    Raccourci(QKeySequence(Qt::SHIFT | Qt::Key_F3),
              [this] { Recherche->Chercher(SensRecherche::Precedent); });
    Button1->setToolTip(QStringLiteral("Ctrl+O ; F5 catalogue de nouveau le même dossier"));
    Button2->setToolTip(QStringLiteral("Ctrl+S"));
}

TForm1::~TForm1() {
    AbandonnerParcours();
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::ConstruireDisposition() {
    // Tailles et places en pixels à 96 ppp ; Qt les met à l'échelle de chaque écran.
    setWindowTitle(QString::fromUtf8(TitreFenetre));
    setWindowIcon(IconeClicharbre());
    QFont Police = font();
    Police.setPointSize(9);
    setFont(Police);

    // Une vue faite pour la liste : un million de lignes s'y montrent en moins d'une seconde.
    // Les lignes ne se replient pas, la barre horizontale les fait défiler.
    Memo1 = new VueListe(this);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setFixedHeight(153);

    Label1 = new QLabel(QString::fromUtf8(TitreFenetre), Panel1);
    QFont PoliceTitre = Police;
    PoliceTitre.setPointSize(20);
    Label1->setFont(PoliceTitre);
    Label1->move(72, 24);
    Label1->adjustSize();

    Button1 = new QPushButton(QStringLiteral("Ouvrir un dossier"), Panel1);
    Button1->setGeometry(672, 40, 129, 81);

    FileOpenDialog1 = new SelecteurDossier(this);

    Button2 = new QPushButton(QStringLiteral("Enregistrer en CSV"), Panel1);
    Button2->setGeometry(888, 40, 137, 81);

    SaveDialog1 = new DialogueFichiers(this);
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setNameFilter(QStringLiteral("Fichier CSV (*.csv)"));
    SaveDialog1->setDefaultSuffix(QStringLiteral("csv"));

    ConstruireCases();

    LigneProgression = new QLabel(Panel1);
    LigneProgression->setGeometry(72, 96, 440, 24);
    BoutonAnnuler = new QPushButton(QStringLiteral("Annuler"), Panel1);
    BoutonAnnuler->setGeometry(520, 88, 113, 41);
    BoutonAnnuler->setShortcut(QKeySequence(Qt::Key_Escape));
    LigneProgression->hide();
    BoutonAnnuler->hide();
    // Entrée (et celle du pavé numérique) presse le bouton qui a le focus, comme l'espace ;
    // hors d'un dialogue, Qt ne le fait que pour un bouton « par défaut automatique ».
    for (QPushButton* Bouton : {Button1, Button2, BoutonAnnuler}) Bouton->setAutoDefault(true);
    Button2->setEnabled(false);

    // Cachée tant qu'on ne cherche rien : Memo1 garde alors toute la place sous le panneau.
    Recherche = new BarreRecherche(*Memo1, this);

    auto* Disposition = new QVBoxLayout(this);
    Disposition->setContentsMargins(0, 0, 0, 0);
    Disposition->setSpacing(0);
    Disposition->addWidget(Panel1);
    Disposition->addWidget(Memo1, 1);
    Disposition->addWidget(Recherche);

    // La tabulation suit le panneau : les cases rangée par rangée, puis les deux commandes.
    QWidget* Precedent = Memo1;
    for (QWidget* Suivant : Cases()) setTabOrder(std::exchange(Precedent, Suivant), Suivant);
    setTabOrder(Precedent, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Recherche->Champ);
    setTabOrder(Recherche->Champ, Recherche->BoutonPrecedent);
    setTabOrder(Recherche->BoutonPrecedent, Recherche->BoutonSuivant);
    setTabOrder(Recherche->BoutonSuivant, Recherche->BoutonFermer);
    Memo1->setFocus();

    // Assez large pour les deux commandes et les cases entières ; la disposition en fait la
    // taille la plus petite de la fenêtre.
    QRect Necessaire = Button1->geometry().united(Button2->geometry());
    for (const QCheckBox* Case : Cases()) Necessaire = Necessaire.united(Case->geometry());
    Panel1->setMinimumWidth(Necessaire.right() + 1 + MargeMinimale);

    resize(1100, 661);
    if (QScreen* Ecran = screen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                        Ecran->availableGeometry()));
}

void TForm1::ConstruireCases() {
    const auto Nouvelle = [this](const QString& Texte, CaseRetenue Retenue) {
        auto* Case = new QCheckBox(Texte, Panel1);
        Case->setChecked(LireCase(Retenue));
        connect(Case, &QCheckBox::toggled, this,
                [Retenue](bool Coche) { EnregistrerCase(Retenue, Coche); });
        return Case;
    };
    CaseTousFormats =
        Nouvelle(QStringLiteral("Tous les formats d'image"), CaseRetenue::TousFormats);
    CaseVideos = Nouvelle(QStringLiteral("Vidéos"), CaseRetenue::Videos);
    CaseAnnexes =
        Nouvelle(QStringLiteral("Dates des fichiers annexes et des noms"), CaseRetenue::Annexes);
    // Guillemets français, espaces insécables à l'intérieur.
    CaseSource = Nouvelle(QStringLiteral("Colonne «\u00A0Source\u00A0»"), CaseRetenue::Source);
    // Une rangée entre le titre et la ligne de progression, l'autre entre celle-ci et le
    // bas du panneau, à gauche du bouton Annuler : rien ne bouge quand ils paraissent.
    PlacerRangee({CaseTousFormats, CaseVideos}, QPoint(72, 64));
    PlacerRangee({CaseAnnexes, CaseSource}, QPoint(72, 124));
}

std::array<QCheckBox*, 4> TForm1::Cases() const {
    return {CaseTousFormats, CaseVideos, CaseAnnexes, CaseSource};
}

ReglagesParcours TForm1::ReglagesDesCases() const {
    ReglagesParcours Choix;
    Choix.TousFormats = CaseTousFormats->isChecked();
    Choix.Videos = CaseVideos->isChecked();
    Choix.Annexes = CaseAnnexes->isChecked();
    Choix.Source = CaseSource->isChecked();
    return Choix;
}

void TForm1::Evenement(const std::function<void()>& Methode) {
    ExecuterEvenement(this, Interactions_.AfficherMessage, Methode);
}

void TForm1::Button1Click(QObject* /*Sender*/) {
    if (ParcoursEnCours()) return;
    FileOpenDialog1->ProposerRecents(LireDossiersRecents());
    const std::optional<QString> Dossier = Interactions_.DemanderDossier(*FileOpenDialog1);
    if (!Dossier) return;
    LancerParcours(CheminMoteur(*Dossier));
}

void TForm1::Cataloguer(const std::string& Dossier) {
    if (!ParcoursEnCours()) Evenement([this, &Dossier] { LancerParcours(Dossier); });
}

void TForm1::CatalogueDeNouveau() {
    if (!ParcoursEnCours() && CatalogueAffiche_) LancerParcours(RacineAffichee_);
}

void TForm1::LancerParcours(const std::string& Dossier) {
    Curseur_.emplace();
    // Le compte du catalogue d'avant ne dit rien de celui qui commence.
    Resume_.clear();
    try {
        Execution_ =
            new ExecutionCatalogue(Interactions_.ListerImages, Dossier, ReglagesDesCases(), this);
        connect(Execution_, &ExecutionCatalogue::Progression, this,
                [this](const catalogue::Progression& Etat) {
                    Evenement([&, this] { AfficherProgression(Etat); });
                });
        // Un parcours déjà lâché (Annuler sur un partage suspendu) n'a plus rien à finir.
        connect(Execution_, &ExecutionCatalogue::Terminee, this, [this, E = Execution_] {
            if (E != Execution_) return;
            Evenement([this] { TerminerParcours(); });
            emit FinParcours();
        });
        ModeParcours(true);
        Execution_->Demarrer();
    } catch (...) {
        AbandonnerParcours();
        throw;
    }
}

void TForm1::TerminerParcours() {
    ExecutionCatalogue* Execution = std::exchange(Execution_, nullptr);
    // L'objet émet encore le signal qui nous a appelés : il partira après.
    Execution->deleteLater();
    // Sur tous les chemins, avant que l'erreur n'atteigne sa boîte.
    struct Fin {
        TForm1& Fenetre;
        ~Fin() {
            Fenetre.ModeParcours(false);
            Fenetre.Curseur_.reset();
            // Désactivé pendant le parcours, le bouton qui l'a lancé avait perdu le focus.
            Fenetre.Button1->setFocus();
        }
    } RetourAuRepos{*this};

    // Un arrêt demandé l'emporte, même sur un parcours qui a fini juste avant. Arrêté ou
    // en échec, le parcours laisse la liste et le CSV d'avant : ce qui est à l'écran est ce
    // qu'« Enregistrer en CSV » écrit.
    if (Execution->ArretDemande()) return;
    ExecutionCatalogue::Resultat& Resultat = Execution->LireResultat();
    if (Resultat.Erreur) std::rethrow_exception(Resultat.Erreur);
    Memo1->DefinirTexte(std::move(Resultat.TexteMemo));
    CSVGlobal = std::move(Resultat.TexteCSV);
    EntreesAffichees_ = std::move(Resultat.Entrees);
    RacineAffichee_ = catalogue::CheminComplet(Execution->DossierRacine());
    CatalogueAffiche_ = true;
    Resume_ = QString::fromStdString(catalogue::TexteResume(Resultat.Images, Resultat.Dossiers));
    RetenirDossierRecent(NomAffichable(RacineAffichee_));
}

void TForm1::OuvrirLigne(std::size_t Ligne) {
    const std::optional<std::string> Chemin = CheminDeLaLigne(Ligne);
    if (!Chemin) return;
    if (!Interactions_.OuvrirAvecLeBureau(AdresseDuChemin(*Chemin)))
        Interactions_.AfficherMessage(
            this, TitreApplication(),
            QStringLiteral("Impossible d'ouvrir «\u00A0%1\u00A0».").arg(NomAffichable(*Chemin)),
            QMessageBox::Warning);
}

std::optional<std::string> TForm1::CheminDeLaLigne(std::size_t Ligne) const {
    if (!CatalogueAffiche_) return std::nullopt;
    const std::optional<std::string> Relatif = catalogue::CheminDeLaLigne(EntreesAffichees_, Ligne);
    if (!Relatif) return std::nullopt;
    if (*Relatif == "/") return RacineAffichee_;
    const std::string Racine = RacineAffichee_ == "/" ? "" : RacineAffichee_;
    std::string Chemin = Racine + "/" + *Relatif;
    if (Chemin.size() > 1 && Chemin.back() == '/') Chemin.pop_back();
    return Chemin;
}

void TForm1::Annuler() {
    if (!ParcoursEnCours()) return;
    Execution_->DemanderArret();
    LigneProgression->setText(QStringLiteral("Arrêt en cours…"));
    // Un parcours dont le fil reste bloqué dans le noyau (partage suspendu) ne finit pas
    // de lui-même : la fenêtre le lâche et revient au repos.
    QTimer::singleShot(DelaiDeLArret, this, [this, Arrete = QPointer(Execution_)] {
        if (Arrete.isNull() || Arrete.data() != Execution_) return;
        Execution_->Lacher(std::chrono::milliseconds(0));
        Evenement([this] { TerminerParcours(); });
        emit FinParcours();
    });
}

void TForm1::AbandonnerParcours() {
    // La destruction demande l'arrêt et attend le fil : plus rien n'arrivera de lui.
    delete std::exchange(Execution_, nullptr);
    ModeParcours(false);
    Curseur_.reset();
}

void TForm1::AfficherProgression(const catalogue::Progression& Etat) {
    if (ParcoursEnCours() && !Execution_->ArretDemande())
        LigneProgression->setText(TexteDeLaLigne(Etat));
}

void TForm1::ModeParcours(bool EnCours) {
    Button1->setEnabled(!EnCours);
    // Avant le premier catalogue, il n'y aurait rien à enregistrer.
    Button2->setEnabled(!EnCours && CatalogueAffiche_);
    for (QCheckBox* Case : Cases()) Case->setEnabled(!EnCours);
    // Au repos, la ligne dit ce que compte le catalogue montré, s'il vient du dernier parcours.
    LigneProgression->setText(EnCours ? TexteDeLaLigne(catalogue::Progression{}) : Resume_);
    LigneProgression->setVisible(EnCours || !Resume_.isEmpty());
    BoutonAnnuler->setVisible(EnCours);
}

QString TForm1::NomProposePourLeCSV() const {
    const QString Dossier = QFileInfo(NomAffichable(RacineAffichee_)).fileName();
    // La racine « / » n'a pas de nom.
    return (Dossier.isEmpty() ? QStringLiteral("liste") : Dossier) + QStringLiteral(".csv");
}

void TForm1::Button2Click(QObject* /*Sender*/) {
    if (!CatalogueAffiche_) return;
    if (const QString Dernier = LireDossierEnregistrement(); QFileInfo(Dernier).isDir())
        SaveDialog1->setDirectory(Dernier);
    SaveDialog1->selectFile(NomProposePourLeCSV());
    // Un fichier qui existe déjà n'est remplacé qu'après la question du dialogue.
    const std::optional<QString> Nom = Interactions_.DemanderFichier(*SaveDialog1);
    if (!Nom) return;
    catalogue::EcrireFichierCSV(CheminMoteur(*Nom), CSVGlobal);
    RetenirDossierEnregistrement(QFileInfo(*Nom).absolutePath());
    Interactions_.AfficherMessage(this, TitreApplication(), QStringLiteral("Enregistré !"),
                                  QMessageBox::NoIcon);
}

void TForm1::closeEvent(QCloseEvent* Evenement) {
    AbandonnerParcours();
    Evenement->accept();
}

void TForm1::dragEnterEvent(QDragEnterEvent* Evenement) {
    if (!ParcoursEnCours() && DossierDepose(Evenement->mimeData()))
        Evenement->acceptProposedAction();
}

void TForm1::dragMoveEvent(QDragMoveEvent* Evenement) {
    if (!ParcoursEnCours() && DossierDepose(Evenement->mimeData()))
        Evenement->acceptProposedAction();
    else
        Evenement->ignore();
}

void TForm1::dropEvent(QDropEvent* Evenement) {
    const std::optional<std::string> Dossier = DossierDepose(Evenement->mimeData());
    if (ParcoursEnCours() || !Dossier) {
        Evenement->ignore();
        return;
    }
    Evenement->acceptProposedAction();
    Cataloguer(*Dossier);
}

void TForm1::changeEvent(QEvent* Evenement) {
    if (Evenement->type() == QEvent::LocaleChange)
        this->Evenement([] { catalogue::RemplirParametresFormat(); });
    QWidget::changeEvent(Evenement);
}
