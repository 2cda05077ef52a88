// Dialogue de fichiers de Qt qui ne laisse rien de lui à l'écran une fois fermé.
#pragma once

#include <QFileDialog>

class DialogueFichiers : public QFileDialog {
    Q_OBJECT

  public:
    explicit DialogueFichiers(QWidget* Parent = nullptr);

    void done(int Resultat) override;
};
