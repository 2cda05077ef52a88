/*
 * Holds a folder's possible sidecar names sorted by bytes. An exact lookup is then a binary
 * search, and a lookup with a case-insensitive extension scans only the run of names that start
 * with the given prefix. Case folding covers only ASCII A to Z.
 */
#include "catalogue/annexes/AnnexesDuDossier.h"

#include <algorithm>
#include <utility>

namespace catalogue {

namespace {

bool MemeLettresSansCasse(std::string_view A, std::string_view B) {
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
               const auto Minuscule = [](char C) {
                   return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
               };
               return Minuscule(X) == Minuscule(Y);
           });
}

bool FinitParSansCasse(std::string_view Nom, std::string_view Fin) {
    // The comparison is strict, so the name must have something before the suffix: ".xmp" alone is
    // not an annex, while "A.JSON" is.
    return Nom.size() > Fin.size() &&
           MemeLettresSansCasse(Nom.substr(Nom.size() - Fin.size()), Fin);
}

}  // namespace

AnnexesDuDossier::AnnexesDuDossier(std::vector<AnnexeListee> Annexes)
    : Annexes_(std::move(Annexes)) {
    // The lower_bound calls in both lookups rely on this order. Duplicate names are kept, and
    // Trouver returns the first of them.
    std::sort(Annexes_.begin(), Annexes_.end(),
              [](const AnnexeListee& A, const AnnexeListee& B) { return A.Nom < B.Nom; });
}

bool AnnexesDuDossier::PeutEtreAnnexe(std::string_view Nom) {
    return FinitParSansCasse(Nom, ".xmp") || FinitParSansCasse(Nom, ".json");
}

const AnnexeListee* AnnexesDuDossier::Trouver(std::string_view Nom) const {
    const auto Position =
        std::lower_bound(Annexes_.begin(), Annexes_.end(), Nom,
                         [](const AnnexeListee& A, std::string_view N) { return A.Nom < N; });
    if (Position == Annexes_.end() || Position->Nom != Nom) return nullptr;
    return &*Position;
}

const AnnexeListee* AnnexesDuDossier::TrouverSansCasse(std::string_view Debut,
                                                       std::string_view Extension) const {
    // Les noms qui commencent par Debut se suivent dans l'ordre des octets.
    auto Position =
        std::lower_bound(Annexes_.begin(), Annexes_.end(), Debut,
                         [](const AnnexeListee& A, std::string_view D) { return A.Nom < D; });
    // Debut must match exactly; only the remainder ignores case. For example, Debut "IMG.jpg" with
    // ".xmp" finds "IMG.jpg.XMP" but not "img.jpg.xmp". Because the order is by bytes,
    // "IMG.jpg.XMP" comes before "IMG.jpg.xmp" ('X' < 'x') and wins.
    for (; Position != Annexes_.end() && std::string_view(Position->Nom).starts_with(Debut);
         ++Position) {
        const std::string_view Reste = std::string_view(Position->Nom).substr(Debut.size());
        // The remainder must be exactly as long as Extension, so "IMG.jpg.xmp.bak" is passed over.
        if (MemeLettresSansCasse(Reste, Extension)) return &*Position;
    }
    return nullptr;
}

}  // namespace catalogue
