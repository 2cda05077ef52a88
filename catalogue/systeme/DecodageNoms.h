// Texte d'un nom de fichier : ses octets, ou, dans une locale qui n'est pas en UTF-8,
// leur lecture dans le jeu de caractères de la locale.
#pragma once

#include <memory>
#include <string>
#include <string_view>

struct UConverter;

namespace catalogue {

// Jeu dans lequel lire les noms qui ne sont pas de l'UTF-8 valide : celui de la locale
// quand elle n'est ni en UTF-8, ni C, ni POSIX ; vide sinon (les noms restent des octets).
std::string JeuDesNoms();

class DecodageNoms {
  public:
    // Jeu vide : les noms restent tels quels.
    explicit DecodageNoms(const std::string& Jeu);
    ~DecodageNoms();
    DecodageNoms(const DecodageNoms&) = delete;
    DecodageNoms& operator=(const DecodageNoms&) = delete;

    // Le nom lui-même quand il est en UTF-8 valide ou qu'aucun jeu n'est donné ; sinon sa
    // forme UTF-8, écrite dans Tampon.
    std::string_view Texte(std::string_view Nom, std::string& Tampon) const;

  private:
    struct FermerConvertisseur {
        void operator()(UConverter* Convertisseur) const;
    };
    std::unique_ptr<UConverter, FermerConvertisseur> Convertisseur_;
};

}  // namespace catalogue
