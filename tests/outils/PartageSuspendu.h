// Un partage suspendu monté pour un essai (tests/partage/PartageBloque.cpp) : une requête
// n'y reçoit jamais de réponse, comme sur un serveur tombé.
#pragma once

#include <sys/types.h>

#include <string>

namespace tests {

class PartageSuspendu {
  public:
    enum class Requete { Lecture, Ouverture, Listage };

    // Vrai quand FUSE est possible ici ; sinon, la raison, pour GTEST_SKIP.
    static bool Possible(std::string& Raison);

    // Monte la copie de Source ; la requête visée (Chemin relatif à la racine, « /a/b.jpg »)
    // reste sans réponse. Lève si le montage n'est pas là en 10 s.
    PartageSuspendu(const std::string& Source, const std::string& PointDeMontage, Requete Sorte,
                    const std::string& Chemin);
    // Tue le serveur : le noyau rend une erreur à qui attendait, puis démonte.
    ~PartageSuspendu();
    PartageSuspendu(const PartageSuspendu&) = delete;
    PartageSuspendu& operator=(const PartageSuspendu&) = delete;

    // Le serveur tombé tout à fait, avant la destruction.
    void Relacher();

  private:
    std::string PointDeMontage_;
    pid_t Serveur_ = -1;
};

}  // namespace tests
