// L'anneau d'un fil, monté au premier lot qui le demande : un fil qui ne fait que lister,
// ou un parcours sans image, n'en paie pas la mise en place (un appel système et des pages
// partagées avec le noyau par anneau).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "catalogue/systeme/AnneauES.h"

namespace catalogue {

class AnneauAuBesoin {
  public:
    // Permis faux : jamais d'anneau, les requêtes une par une.
    AnneauAuBesoin(unsigned Places, bool Permis) : Places_(Places), AEssayer_(Permis) {}

    // Vrai quand l'anneau est là ; le premier appel tente de le monter, une seule fois :
    // un noyau qui le refuse le refuserait encore.
    explicit operator bool() {
        if (AEssayer_) {
            AEssayer_ = false;
            Anneau_ = AnneauES::Creer(Places_);
        }
        return Anneau_ != nullptr;
    }
    // Seulement après un test vrai.
    AnneauES& operator*() const { return *Anneau_; }
    AnneauES* operator->() const { return Anneau_.get(); }
    // Les attentes de l'anneau jusqu'ici (0 s'il n'est pas encore monté) ; rien quand le fil
    // n'a pas d'anneau, ni permis ni offert par le noyau.
    std::optional<std::uint64_t> Attentes() const {
        if (Anneau_) return Anneau_->Attentes();
        if (AEssayer_) return 0;
        return std::nullopt;
    }

  private:
    unsigned Places_;
    bool AEssayer_;
    std::unique_ptr<AnneauES> Anneau_;
};

}  // namespace catalogue
