#include "catalogue/systeme/Collation.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>

#include "catalogue/systeme/LocaleUtilisateur.h"

namespace catalogue {

namespace {

std::string CleSelon(const icu::Collator& Icu, std::string_view Nom) {
    const icu::UnicodeString Texte = icu::UnicodeString::fromUTF8(
        icu::StringPiece(Nom.data(), static_cast<int32_t>(Nom.size())));
    std::string Resultat(static_cast<std::size_t>(Texte.length()) * 4 + 16, '\0');
    for (;;) {
        const int32_t Taille = Icu.getSortKey(Texte, reinterpret_cast<uint8_t*>(Resultat.data()),
                                              static_cast<int32_t>(Resultat.size()));
        if (Taille <= static_cast<int32_t>(Resultat.size())) {
            // La clé se termine par un octet nul qui ne sert pas à comparer.
            Resultat.resize(Taille > 0 ? static_cast<std::size_t>(Taille) - 1 : 0);
            return Resultat;
        }
        Resultat.resize(static_cast<std::size_t>(Taille));
    }
}

// Le collateur du processus : un seul, fait à la première clé.
class Collateur {
  public:
    static Collateur& Processus() {
        static Collateur Instance;
        return Instance;
    }

    std::string Cle(std::string_view Nom) {
        std::lock_guard Verrou(Acces);
        return CleSelon(*Icu, Nom);
    }

    std::unique_ptr<icu::Collator> Copier() {
        std::lock_guard Verrou(Acces);
        return std::unique_ptr<icu::Collator>(Icu->clone());
    }

  private:
    Collateur() {
        UErrorCode Etat = U_ZERO_ERROR;
        // C, POSIX ou rien : l'ordre racine d'ICU.
        Icu.reset(
            icu::Collator::createInstance(icu::Locale(LangueEtPays(NomLocaleTri()).c_str()), Etat));
        if (U_FAILURE(Etat) || !Icu) {
            Etat = U_ZERO_ERROR;
            Icu.reset(icu::Collator::createInstance(icu::Locale::getRoot(), Etat));
        }
        // Secondaire : la casse ne compte pas, les accents si.
        Icu->setStrength(icu::Collator::SECONDARY);
    }

    std::mutex Acces;
    std::unique_ptr<icu::Collator> Icu;
};

}  // namespace

std::string NomLocaleTri() { return NomLocaleUtilisateur("LC_COLLATE"); }

std::string CleDeTri(std::string_view Nom) { return Collateur::Processus().Cle(Nom); }

struct CollateurDuFil::Copie {
    std::unique_ptr<icu::Collator> Icu;
};

CollateurDuFil::CollateurDuFil() = default;
CollateurDuFil::~CollateurDuFil() = default;

std::string CollateurDuFil::Cle(std::string_view Nom) {
    if (!Copie_) {
        auto Faite = std::make_unique<Copie>();
        Faite->Icu = Collateur::Processus().Copier();
        // Une copie refusée (mémoire) : les clés du collateur du processus, sous son verrou.
        if (!Faite->Icu) return CleDeTri(Nom);
        Copie_ = std::move(Faite);
    }
    return CleSelon(*Copie_->Icu, Nom);
}

}  // namespace catalogue
