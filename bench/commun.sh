# Partagé par bench/comparer, bench/stress et bench/verifier-partage (lu par « source ») : construction des outils,
# corpus, chronométrage. Les chemins partent de l'emplacement du dépôt.
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
construction="$racine/build-bench"
photos="${CLICHARBRE_PHOTOS:-$racine/../shared/photos}"
cli="$construction/cli/clicharbre-cli"
plancher="$construction/bench/plancher"
exiv2="$construction/bench/lecteur_exiv2"
fabrique="$construction/bench/fabriquer_corpus"
fabrique_videos="$construction/bench/fabriquer_videos"
videos="${CLICHARBRE_VIDEOS:-$racine/../shared/formats/videos}"
partage_lent="$construction/bench/partage_lent"
lecteur_parallele="$construction/bench/lecteur_parallele"
# Un utilisateur français ; les mêmes réglages à chaque tour.
env_cli="env LC_ALL=fr_FR.UTF-8 TZ=Europe/Paris"

# Affiche puis exécute une commande (texte passé à eval).
annoncer() {
  echo "\$ $1" >&2
  eval "$1"
}

construire_outils() {
  annoncer "$(printf '%q ' "$racine/scripts/installer-dependances" --bancs)"
  # Deux cœurs au plus : la machine est partagée.
  annoncer "$(printf '%q ' cmake -S "$racine" -B "$construction" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCLICHARBRE_BANCS=ON -DCLICHARBRE_FENETRE=OFF -DCLICHARBRE_TESTS=OFF) > /dev/null"
  annoncer "$(printf '%q ' cmake --build "$construction" -j2) > /dev/null"
}

# Chemin du corpus de N images, fabriqué s'il manque.
fabriquer_corpus() {
  local n="$1"
  local dossier="$racine/bench/corpus-$n"
  annoncer "$(printf '%q ' "$fabrique" "$photos" "$dossier" "$n")" >&2
  corpus_fait="$dossier"
}

# Les vidéos de shared/formats/videos, N sous chaque forme : moov en tête (debut/) et à la
# fin (fin/), dans bench/corpus-videos-N.
fabriquer_corpus_videos() {
  local n="$1"
  local dossier="$racine/bench/corpus-videos-$n"
  annoncer "$(printf '%q ' "$fabrique_videos" "$videos" "$dossier" "$n")" >&2
  corpus_fait="$dossier"
}

# N copies d'une photographie dont exiftool a ôté toutes les métadonnées, par dossiers de
# cent : sans/ n'a rien d'autre, avec/ donne à chacune son annexe XMP (NOM.jpg.xmp), comme
# darktable l'écrit ; dans bench/corpus-annexes-N.
fabriquer_corpus_annexes() {
  local n="$1" i d source
  local dossier="$racine/bench/corpus-annexes-$n"
  corpus_fait="$dossier"
  [ -d "$dossier" ] && return 0
  echo "\$ exiftool -all= … ; cp … (corpus de $n images sans date, avec et sans annexe)" >&2
  rm -rf "$dossier.partiel"
  mkdir -p "$dossier.partiel"
  source="$(find "$photos" -type f -iname '*.jpg' -print | sort | head -n 1)"
  exiftool -q -q -all= -o "$dossier.partiel/source.jpg" "$source"
  for ((i = 0; i < n; i++)); do
    d="$(printf 'd%03d' $((i / 100)))"
    mkdir -p "$dossier.partiel/sans/$d" "$dossier.partiel/avec/$d"
    cp "$dossier.partiel/source.jpg" "$dossier.partiel/sans/$d/photo$i.jpg"
    cp "$dossier.partiel/source.jpg" "$dossier.partiel/avec/$d/photo$i.jpg"
    printf '%s\n' '<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="" xmlns:exif="http://ns.adobe.com/exif/1.0/" exif:DateTimeOriginal="2021-03-03T14:05:09"/></rdf:RDF></x:xmpmeta>' \
      >"$dossier.partiel/avec/$d/photo$i.jpg.xmp"
  done
  rm "$dossier.partiel/source.jpg"
  mv "$dossier.partiel" "$dossier"
}

# Les photographies en HEIC, leurs métadonnées recopiées par exiftool, faites une fois ; puis
# le corpus de N images HEIC fait d'elles (bench/corpus-heic-N).
fabriquer_corpus_heic() {
  local n="$1" f nom
  local sources="$racine/bench/corpus-sources-heic"
  if [ ! -d "$sources" ]; then
    rm -rf "$sources.partiel"
    mkdir -p "$sources.partiel"
    echo "\$ convert … -quality 60 …heic ; exiftool -TagsFromFile … (photographies de $photos)" >&2
    while IFS= read -r -d '' f; do
      nom="$(basename "${f%.*}")"
      # Une image que ImageMagick ne lit pas (abîmée) n'a pas de pendant HEIC.
      convert "$f" -quality 60 "$sources.partiel/$nom.heic" 2>/dev/null || continue
      exiftool -q -q -overwrite_original -TagsFromFile "$f" -all:all "$sources.partiel/$nom.heic" || true
    done < <(find "$photos" -type f \( -iname '*.jpg' -o -iname '*.jpeg' \) -print0 | sort -z)
    mv "$sources.partiel" "$sources"
  fi
  local dossier="$racine/bench/corpus-heic-$n"
  annoncer "$(printf '%q ' "$fabrique" "$sources" "$dossier" "$n" --extension heic)" >&2
  corpus_fait="$dossier"
}

# Secondes écoulées pendant la commande ; un échec arrête tout : un chiffre d'une
# commande ratée ne voudrait rien dire.
chronometrer() {
  local debut fin
  debut=$EPOCHREALTIME
  if ! eval "$1"; then
    echo "échec de : $1" >&2
    exit 1
  fi
  fin=$EPOCHREALTIME
  awk -v d="$debut" -v f="$fin" 'BEGIN { printf "%.3f", f - d }'
}

peut_vider_cache() {
  [ "$(id -u)" -eq 0 ] && [ -w /proc/sys/vm/drop_caches ]
}

vider_cache="sync; echo 3 > /proc/sys/vm/drop_caches"

mediane() {
  # Aucune mesure (mode sauté) : grep ne trouve rien, ce qui n'est pas une erreur ici.
  tr ' ' '\n' <<<"$1" | { grep -v '^$' || true; } | sort -g |
    awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) printf "%.3f", v[(NR + 1) / 2]; else printf "%.3f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Ce qui a été mesuré : le dépôt est partagé, le moteur peut changer d'une mesure à l'autre.
version_mesuree() {
  local commit modifie
  commit="$(git -C "$racine" log -1 --format='%h %s' 2>/dev/null || echo inconnu)"
  modifie="$(git -C "$racine" status --short -- catalogue cli 2>/dev/null | wc -l)"
  echo "Moteur : $commit ; fichiers modifiés non enregistrés dans catalogue/ et cli/ : $modifie"
}

# --- Partage lent (bench/PartageLent.cpp), un seul monté à la fois ---
partage_point=""
partage_pid=""

# Point de montage du partage, démonté à toute sortie du script, Ctrl-C compris.
preparer_partage() {
  partage_point="$(mktemp -d "${TMPDIR:-/tmp}/clicharbre-partage.XXXXXX")"
  trap 'demonter_partage; rmdir "$partage_point" 2>/dev/null || true' EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
}

# monter_partage SOURCE MS [BILAN] : un montage neuf, dont le noyau n'a rien en cache ;
# BILAN reçoit au démontage le nombre de requêtes de chaque sorte.
monter_partage() {
  local options=(--latence "$2")
  [ -n "${3:-}" ] && options+=(--bilan "$3")
  "$partage_lent" "$1" "$partage_point" "${options[@]}" -f &
  partage_pid=$!
  until mountpoint -q "$partage_point"; do
    if ! kill -0 "$partage_pid" 2>/dev/null; then
      partage_pid=""
      echo "partage_lent n'a pas monté $1" >&2
      exit 1
    fi
    sleep 0.01
  done
}

# Démonte et attend la fin du partage, qui écrit alors son bilan. Démontage paresseux si
# un processus interrompu tient encore le point de montage.
demonter_partage() {
  [ -n "$partage_pid" ] || return 0
  fusermount3 -u "$partage_point" 2>/dev/null || fusermount3 -u -z "$partage_point" || true
  wait "$partage_pid" || true
  partage_pid=""
}

# Requêtes d'un bilan qu'un client attend ; les fermetures et les oublis partent sans
# attendre de réponse.
requetes_attendues() {
  awk '$1 ~ /^(lookup|getattr|readlink|open|read|opendir|readdir|readdirplus|statfs)$/ { s += $2 } END { print s + 0 }' "$1"
}
