#include "catalogue/index/IndexDuParcours.h"

#include <utility>

#include "catalogue/index/BaseIndex.h"

namespace catalogue {

namespace {

// Assez de fichiers pour qu'une transaction de plus coûte peu ; assez peu pour que l'écriture
// suive la lecture au lieu de tout attendre à la fin.
// Le dernier paquet, écrit après la dernière image, est sur le chemin du parcours : petit.
constexpr std::size_t FichiersParPaquet = 1024;

}  // namespace

IndexDuParcours::IndexDuParcours(std::string Chemin, std::string Racine, std::int64_t Jour,
                                 std::int64_t Debut)
    : Chemin_(std::move(Chemin)),
      Racine_(std::move(Racine)),
      Jour_(Jour),
      Debut_(Debut),
      Fil_([this] { Travailler(); }) {}

IndexDuParcours::~IndexDuParcours() {
    {
        const std::lock_guard Garde(Verrou_);
        Abandon_ = true;
    }
    Signal_.notify_all();
    if (Fil_.joinable()) Fil_.join();
}

std::shared_ptr<const InstantaneIndex> IndexDuParcours::Instantane() {
    std::unique_lock Garde(Verrou_);
    Signal_.wait(Garde, [this] { return Lu_; });
    return AVenir_->SiLu();
}

void IndexDuParcours::Noter(NotesDuDossier&& Notes) {
    if (Notes.Vides()) return;
    bool Reveiller = false;
    {
        const std::lock_guard Garde(Verrou_);
        const std::size_t Fichiers = Notes.Nouvelles.size() + Notes.Revues.size();
        EnAttente_.Prendre(std::move(Notes));
        const bool AvantPaquet = FichiersEnAttente_ < FichiersParPaquet;
        FichiersEnAttente_ += Fichiers;
        Reveiller = AvantPaquet && FichiersEnAttente_ >= FichiersParPaquet;
    }
    if (Reveiller) Signal_.notify_all();
}

void IndexDuParcours::Finir() {
    {
        const std::lock_guard Garde(Verrou_);
        Fini_ = true;
    }
    Signal_.notify_all();
    if (Fil_.joinable()) Fil_.join();
}

void IndexDuParcours::Travailler() {
    std::unique_ptr<BaseIndex> Base = BaseIndex::Ouvrir(Chemin_);
    std::shared_ptr<const InstantaneIndex> Lu =
        Base ? Base->LireSous(Racine_, Jour_, Debut_) : nullptr;
    {
        const std::lock_guard Garde(Verrou_);
        AVenir_->Donner(std::move(Lu));
        Lu_ = true;
    }
    Signal_.notify_all();
    for (;;) {
        NotesIndex Paquet;
        bool Dernier = false;
        {
            std::unique_lock Garde(Verrou_);
            Signal_.wait(Garde, [this] {
                return Abandon_ || Fini_ || FichiersEnAttente_ >= FichiersParPaquet;
            });
            if (Abandon_ && !Fini_) return;
            Paquet = std::move(EnAttente_);
            EnAttente_ = {};
            FichiersEnAttente_ = 0;
            Dernier = Fini_;
        }
        // Le dernier passage écrit même sans notes : l'entretien du jour s'y fait.
        if (Base && (Dernier || !Paquet.Vides())) Base->Ecrire(Paquet, Jour_);
        if (Dernier) return;
    }
}

}  // namespace catalogue
