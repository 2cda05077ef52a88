// Fin du processus par SIGINT, SIGTERM ou SIGHUP : le fichier temporaire d'un
// enregistrement en cours est supprimé, puis le processus finit par ce même signal,
// pour que le shell appelant le voie.
#pragma once

#include <string_view>

namespace catalogue {

// Au début de main, avant tout fil. Un signal ignoré au lancement (nohup, tâche de
// fond d'un shell non interactif) le reste.
void InstallerSignauxDeFin();

// Tant que la garde vit, le gestionnaire supprime le nom Nom du dossier ouvert Dossier
// (qui doit rester ouvert jusque-là). Le nom est copié : rien n'est alloué dans le
// gestionnaire.
class TemporaireSurveille {
  public:
    TemporaireSurveille(int Dossier, std::string_view Nom) noexcept;
    ~TemporaireSurveille();
    TemporaireSurveille(const TemporaireSurveille&) = delete;
    TemporaireSurveille& operator=(const TemporaireSurveille&) = delete;

    // Faux quand toutes les places sont prises (enregistrements simultanés) ou le nom trop long.
    bool Surveille() const noexcept { return Place_ >= 0; }

  private:
    int Place_ = -1;
};

}  // namespace catalogue
