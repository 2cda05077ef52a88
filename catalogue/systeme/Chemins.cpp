/*
 * Turns a given path into a normalized absolute path, reading only the current directory from the
 * system. It also offers helpers to take the last name of a path and to join a folder and a name.
 */
#include "catalogue/systeme/Chemins.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "catalogue/Exceptions.h"

namespace catalogue {

namespace {

std::string DossierCourant() {
    std::vector<char> Tampon(PATH_MAX);
    // getcwd fails with ERANGE while the buffer is too short, so the buffer doubles and the call
    // retries; any other errno ends in an exception.
    while (getcwd(Tampon.data(), Tampon.size()) == nullptr) {
        if (errno != ERANGE) throw EInOutError("Le dossier courant est introuvable");
        Tampon.resize(Tampon.size() * 2);
    }
    return Tampon.data();
}

// Résolution lexicale : les liens ne sont pas suivis, ".." remonte d'un nom.
std::string Normaliser(std::string_view Absolu) {
    std::vector<std::string_view> Noms;
    std::size_t Debut = 0;
    // The <= lets the name after the final slash be read: Fin becomes the size, then Debut passes
    // it and the loop ends. "/a/./b/../c" gives "/a/c", and ".." at the root stays at "/".
    while (Debut <= Absolu.size()) {
        std::size_t Fin = Absolu.find('/', Debut);
        if (Fin == std::string_view::npos) Fin = Absolu.size();
        const std::string_view Nom = Absolu.substr(Debut, Fin - Debut);
        if (Nom == "..") {
            if (!Noms.empty()) Noms.pop_back();
        } else if (!Nom.empty() && Nom != ".") {
            Noms.push_back(Nom);
        }
        Debut = Fin + 1;
    }
    if (Noms.empty()) return "/";
    std::string Resultat;
    Resultat.reserve(Absolu.size());
    for (std::string_view Nom : Noms) {
        Resultat += '/';
        Resultat += Nom;
    }
    return Resultat;
}

}  // namespace

std::string CheminComplet(std::string_view Chemin) {
    if (Chemin.find('\0') != std::string_view::npos)
        throw EInOutArgumentException("Caractères non valides dans le chemin");
    if (Chemin.size() >= PATH_MAX) throw EPathTooLongException("Le chemin spécifié est trop long");
    std::string Resultat = !Chemin.empty() && Chemin.front() == '/'
                               ? Normaliser(Chemin)
                               : Normaliser(DossierCourant() + "/" + std::string(Chemin));
    // The length is checked again because a relative path grows once the current directory is put
    // in front of it.
    if (Resultat.size() >= PATH_MAX)
        throw EPathTooLongException("Le chemin spécifié est trop long");
    return Resultat;
}

std::string CheminCompletOuVide(std::string_view Chemin) noexcept {
    try {
        return CheminComplet(Chemin);
    } catch (...) {
        return {};
    }
}

std::string_view NomDe(std::string_view Chemin) noexcept {
    const std::size_t Barre = Chemin.rfind('/');
    // Returns only the part after the last slash: "a/b/" gives an empty name.
    return Barre == std::string_view::npos ? Chemin : Chemin.substr(Barre + 1);
}

std::string Joindre(std::string_view Dossier, std::string_view Nom) {
    std::string Resultat;
    Resultat.reserve(Dossier.size() + 1 + Nom.size());
    Resultat += Dossier;
    // A slash is added unless Dossier already ends with one; an empty Dossier gives "/Nom".
    if (Resultat.empty() || Resultat.back() != '/') Resultat += '/';
    Resultat += Nom;
    return Resultat;
}

}  // namespace catalogue
