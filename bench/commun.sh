# Partagé par bench/comparer et bench/stress (lu par « source ») : construction des outils,
# corpus, chronométrage. Les chemins partent de l'emplacement du dépôt.
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
construction="$racine/build-bench"
photos="${CLICHARBRE_PHOTOS:-$racine/../shared/photos}"
cli="$construction/cli/clicharbre-cli"
plancher="$construction/bench/plancher"
exiv2="$construction/bench/lecteur_exiv2"
fabrique="$construction/bench/fabriquer_corpus"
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
  tr ' ' '\n' <<<"$1" | grep -v '^$' | sort -g |
    awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) printf "%.3f", v[(NR + 1) / 2]; else printf "%.3f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Ce qui a été mesuré : le dépôt est partagé, le moteur peut changer d'une mesure à l'autre.
version_mesuree() {
  local commit modifie
  commit="$(git -C "$racine" log -1 --format='%h %s' 2>/dev/null || echo inconnu)"
  modifie="$(git -C "$racine" status --short -- catalogue cli 2>/dev/null | wc -l)"
  echo "Moteur : $commit ; fichiers modifiés non enregistrés dans catalogue/ et cli/ : $modifie"
}
