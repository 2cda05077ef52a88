// Curseur d'attente de toute l'application, rétabli à la destruction sur tous les chemins.
#pragma once

class CurseurOccupe {
  public:
    CurseurOccupe();
    ~CurseurOccupe();
    CurseurOccupe(const CurseurOccupe&) = delete;
    CurseurOccupe& operator=(const CurseurOccupe&) = delete;
};
