#include "catalogue/entetes/Xmp.h"

#include <expat.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "catalogue/entetes/ValeursBrutes.h"

namespace catalogue {

namespace {

// Noms résolus par expat : URI de l'espace, ce séparateur, nom local.
constexpr XML_Char Separateur = ' ';
constexpr std::string_view NomCreateDate = "http://ns.adobe.com/xap/1.0/ CreateDate";
constexpr std::string_view NomDateTimeOriginal = "http://ns.adobe.com/exif/1.0/ DateTimeOriginal";
constexpr std::string_view NomDateCreated = "http://ns.adobe.com/photoshop/1.0/ DateCreated";
// Les racines d'un fichier XMP à part : x:xmpmeta, ou rdf:RDF seul.
constexpr std::string_view RacineXmpMeta = "adobe:ns:meta/ xmpmeta";
constexpr std::string_view RacineRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns# RDF";

// Ce qui est lu : un paquet d'en-tête, ou un fichier annexe, qui dit aussi photoshop:DateCreated.
enum class Lu { PaquetDEnTete, Annexe };

struct LectureXmp {
    XML_Parser Analyseur = nullptr;
    // Valeurs XMP seules, versées dans les champs de l'appelant si le paquet est accepté.
    ChampsDates Lus;
    // Élément dont le texte est en cours de lecture.
    std::optional<std::string>* Cible = nullptr;
    int ProfondeurCible = 0;
    std::string Texte;
    int Profondeur = 0;
    bool RacineFermee = false;
    bool Refuse = false;
    // Arrêt dès que la source demandée a sa date : le reste du paquet ne la changerait pas.
    const ArretSurChamps* ArretSur = nullptr;
    bool ArreteSurDate = false;
    Lu Quoi = Lu::PaquetDEnTete;

    void Noter(std::optional<std::string>& Champ, std::string Valeur) {
        Champ = std::move(Valeur);
        if (ArretSur != nullptr && *ArretSur && !ArreteSurDate && (*ArretSur)(Lus)) {
            ArreteSurDate = true;
            XML_StopParser(Analyseur, XML_FALSE);
        }
    }

    std::optional<std::string>* ChampDuNom(std::string_view Nom) {
        if (Nom == NomCreateDate) return &Lus.XmpCreateDate;
        if (Nom == NomDateTimeOriginal) return &Lus.XmpDateTimeOriginal;
        if (Quoi == Lu::Annexe && Nom == NomDateCreated) return &Lus.XmpPhotoshopDateCreated;
        return nullptr;
    }
};

// Aucune entité n'est jamais développée : une DTD arrête tout le paquet, comme une racine
// qui n'est pas celle d'un fichier XMP à part.
void Refuser(LectureXmp& L) {
    L.Refuse = true;
    XML_StopParser(L.Analyseur, XML_FALSE);
}

void XMLCALL DebutElement(void* Donnees, const XML_Char* Nom, const XML_Char** Attributs) {
    auto& L = *static_cast<LectureXmp*>(Donnees);
    ++L.Profondeur;
    // Un fichier à part dont la racine n'est pas celle d'un XMP n'en est pas un.
    if (L.Quoi == Lu::Annexe && L.Profondeur == 1 && Nom != RacineXmpMeta && Nom != RacineRdf) {
        Refuser(L);
        return;
    }
    // Un élément dans la propriété : ce n'est pas une valeur simple.
    L.Cible = nullptr;
    // Forme attribut : <rdf:Description xmp:CreateDate="...">.
    for (const XML_Char** A = Attributs; A[0] != nullptr; A += 2)
        if (auto* Champ = L.ChampDuNom(A[0]); Champ != nullptr && !*Champ) L.Noter(*Champ, A[1]);
    // Forme élément : <xmp:CreateDate>...</xmp:CreateDate>.
    if (auto* Champ = L.ChampDuNom(Nom); Champ != nullptr && !*Champ) {
        L.Cible = Champ;
        L.ProfondeurCible = L.Profondeur;
        L.Texte.clear();
    }
}

void XMLCALL FinElement(void* Donnees, const XML_Char*) {
    auto& L = *static_cast<LectureXmp*>(Donnees);
    if (L.Cible != nullptr && L.Profondeur == L.ProfondeurCible) L.Noter(*L.Cible, L.Texte);
    L.Cible = nullptr;
    if (--L.Profondeur == 0) L.RacineFermee = true;
}

void XMLCALL Caracteres(void* Donnees, const XML_Char* Texte, int Longueur) {
    auto& L = *static_cast<LectureXmp*>(Donnees);
    if (L.Cible != nullptr) L.Texte.append(Texte, static_cast<std::size_t>(Longueur));
}

void XMLCALL DebutDoctype(void* Donnees, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    Refuser(*static_cast<LectureXmp*>(Donnees));
}

void XMLCALL DeclarationEntite(void* Donnees, const XML_Char*, int, const XML_Char*, int,
                               const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) {
    Refuser(*static_cast<LectureXmp*>(Donnees));
}

// Sel des tables de hachage d'expat, tiré une fois par processus : sans lui, expat
// demande au noyau un aléa à chaque paquet, un appel système de plus par image.
unsigned long SelDuProcessus() {
    static const unsigned long Sel = [] {
        unsigned long Valeur = 0;
        if (getrandom(&Valeur, sizeof Valeur, 0) != static_cast<ssize_t>(sizeof Valeur))
            Valeur = static_cast<unsigned long>(getpid()) * 2654435761u;
        return Valeur | 1u;  // zéro voudrait dire « tirer un sel »
    }();
    return Sel;
}

// Dans un codage compatible avec l'ASCII, un nom d'élément ou d'attribut s'écrit en
// toutes lettres : un paquet où ni l'un ni l'autre nom n'apparaît ne peut rien donner,
// et l'analyse XML, le plus gros du coût d'un en-tête, n'a pas à être faite.
bool PeutContenirUneDate(std::span<const std::uint8_t> Paquet, Lu Quoi) {
    const bool CodageSurUnOctet = Paquet.size() >= 2 && Paquet[0] != 0x00 && Paquet[1] != 0x00 &&
                                  Paquet[0] != 0xFE && Paquet[0] != 0xFF;
    if (!CodageSurUnOctet) return true;
    const std::string_view Texte(reinterpret_cast<const char*>(Paquet.data()), Paquet.size());
    return Texte.find("CreateDate") != std::string_view::npos ||
           Texte.find("DateTimeOriginal") != std::string_view::npos ||
           (Quoi == Lu::Annexe && Texte.find("DateCreated") != std::string_view::npos);
}

struct LibererAnalyseur {
    void operator()(XML_ParserStruct* Analyseur) const { XML_ParserFree(Analyseur); }
};

// Paquet XMP : du XML en UTF-8, souvent suivi de remplissage (espaces, parfois des NUL).
bool LireXmp(std::span<const std::uint8_t> Paquet, ChampsDates& Champs,
             const ArretSurChamps& ArretSur, Lu Quoi) {
    std::size_t Taille = Paquet.size();
    while (Taille > 0 && Paquet[Taille - 1] == 0) --Taille;
    if (Taille == 0 || Taille > static_cast<std::size_t>(INT_MAX)) return false;
    if (!PeutContenirUneDate(Paquet.first(Taille), Quoi)) return false;

    std::unique_ptr<XML_ParserStruct, LibererAnalyseur> Analyseur(
        XML_ParserCreateNS(nullptr, Separateur));
    if (!Analyseur) return false;
    LectureXmp L;
    L.Analyseur = Analyseur.get();
    L.ArretSur = &ArretSur;
    L.Quoi = Quoi;
    XML_SetHashSalt(L.Analyseur, SelDuProcessus());
    XML_SetUserData(L.Analyseur, &L);
    XML_SetParamEntityParsing(L.Analyseur, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetStartDoctypeDeclHandler(L.Analyseur, DebutDoctype);
    XML_SetEntityDeclHandler(L.Analyseur, DeclarationEntite);
    XML_SetElementHandler(L.Analyseur, DebutElement, FinElement);
    XML_SetCharacterDataHandler(L.Analyseur, Caracteres);

    // Par morceaux : expat recopie chaque morceau dans son tampon avant de l'analyser,
    // et une lecture arrêtée tôt ne recopie pas le reste du paquet.
    constexpr std::size_t Morceau = 4096;
    XML_Status Etat = XML_STATUS_OK;
    std::size_t Debut = 0;
    do {
        const std::size_t Longueur = std::min(Morceau, Taille - Debut);
        const bool Dernier = Debut + Longueur == Taille;
        Etat = XML_Parse(L.Analyseur, reinterpret_cast<const char*>(Paquet.data()) + Debut,
                         static_cast<int>(Longueur), Dernier ? XML_TRUE : XML_FALSE);
        Debut += Longueur;
    } while (Etat == XML_STATUS_OK && Debut < Taille);
    // Un paquet mal formé ne donne rien, sauf un défaut après la fin de sa racine ; une
    // lecture arrêtée sur sa date ne voit pas la suite.
    if (L.Refuse || (Etat != XML_STATUS_OK && !L.RacineFermee && !L.ArreteSurDate)) return false;
    GarderPremiere(Champs.XmpCreateDate, std::move(L.Lus.XmpCreateDate));
    GarderPremiere(Champs.XmpDateTimeOriginal, std::move(L.Lus.XmpDateTimeOriginal));
    GarderPremiere(Champs.XmpPhotoshopDateCreated, std::move(L.Lus.XmpPhotoshopDateCreated));
    return L.ArreteSurDate;
}

}  // namespace

bool LirePaquetXmp(std::span<const std::uint8_t> Paquet, ChampsDates& Champs,
                   const ArretSurChamps& ArretSur) {
    return LireXmp(Paquet, Champs, ArretSur, Lu::PaquetDEnTete);
}

void LireAnnexeXmp(std::span<const std::uint8_t> Fichier, ChampsDates& Champs) {
    LireXmp(Fichier, Champs, nullptr, Lu::Annexe);
}

}  // namespace catalogue
