/*
 * Maps an errno code to a French message for the user, without a final period. A single switch
 * groups codes whose causes the user handles the same way. Any other code gets a generic message
 * that carries its number.
 */
#include "catalogue/systeme/MessagesSysteme.h"

#include <cerrno>
#include <string>

namespace catalogue {

// Les libellés reprennent ceux que l'utilisateur d'un système français connaît
// déjà pour les mêmes situations ; plusieurs codes Linux partagent un libellé
// quand l'utilisateur n'a pas à les distinguer.
std::string DescriptionErreurSysteme(int CodeErreur) {
    switch (CodeErreur) {
        // EACCES, EPERM and EISDIR all produce the same access-denied text.
        case EACCES:
        case EPERM:
        case EISDIR:  // un dossier à la place du fichier est refusé comme un accès
            return "Accès refusé";
        // A missing component and a component that is not a directory both read as path not found.
        case ENOENT:
        case ENOTDIR:
            return "Le chemin d'accès spécifié est introuvable";
        case EROFS:
            return "Le support est protégé en écriture";
        case ENOSPC:
            return "Espace insuffisant sur le disque";
        case EDQUOT:
            return "Le quota d'espace disque est dépassé";
        case ENAMETOOLONG:
            return "Le nom de fichier ou l'extension est trop long";
        case EEXIST:
            return "Le fichier existe";
        case EIO:
            return "La demande n'a pas pu être exécutée en raison d'une erreur de périphérique "
                   "d'E/S";
        case EFBIG:
            return "La taille du fichier dépasse la limite autorisée et ne peut pas être "
                   "enregistrée";
        case ELOOP:
            return "Le nom du fichier ne peut pas être résolu par le système";
        // The per-process and system-wide descriptor limits share one message.
        case EMFILE:
        case ENFILE:
            return "Le système ne peut pas ouvrir le fichier";
        case ETXTBSY:
            return "Le processus ne peut pas accéder au fichier car ce fichier est utilisé par "
                   "un autre processus";
        case EBUSY:
            return "La ressource demandée est en cours d'utilisation";
        // ENXIO and ENODEV both read as a device that is not ready.
        case ENXIO:
        case ENODEV:
            return "Le périphérique n'est pas prêt";
        case ENOMEM:
            return "Espace de stockage insuffisant pour traiter cette commande";
        case EXDEV:
            return "Le système ne peut pas déplacer le fichier vers une autre unité de disque";
        // EILSEQ is reported as an incorrect file, directory or volume name syntax.
        case EILSEQ:
            return "La syntaxe du nom de fichier, de répertoire ou de volume est incorrecte";
        case EINVAL:
            return "Paramètre incorrect";
        default:
            // Every unlisted code, including 0 or a negative value, lands here: 9999 gives "Erreur
            // système inconnue (code 9999)".
            return "Erreur système inconnue (code " + std::to_string(CodeErreur) + ")";
    }
}

}  // namespace catalogue
