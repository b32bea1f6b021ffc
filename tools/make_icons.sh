#!/bin/bash
# Erzeugt die Bilddateien von Qavimor 2.0 (Symbolbilder 01..56, Programm-,
# Tray- und Statusbilder) in common/resources/ neu.
# Benötigt ImageMagick (convert) und die DejaVu-Schriften.
# Aufruf aus beliebigem Verzeichnis:  tools/make_icons.sh
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="$ROOT/common/resources"
SYM="$OUT/symbols"
FONTDIR="${FONTDIR:-/usr/share/fonts/truetype/dejavu}"
FONT="$FONTDIR/DejaVuSans.ttf"
FONTB="$FONTDIR/DejaVuSans-Bold.ttf"
CONVERT="${CONVERT:-convert}"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT

mkdir -p "$SYM"

# Alle Bilder werden in 128x128 gezeichnet und am Ende verkleinert
# (sauberes Antialiasing), jedes auch in doppelter Größe (NAME@2x.png).
S=128

# tile BG BORDER FILE  -- abgerundete farbige Kachel
tile() {
    "$CONVERT" -size ${S}x${S} xc:none \
        -fill "$1" -stroke "$2" -strokewidth 5 \
        -draw "roundrectangle 5,5 122,122 24,24" \
        -stroke none -fill "rgba(255,255,255,0.18)" \
        -draw "roundrectangle 10,10 117,58 18,18" \
        "$3"
}

# glyph TEXT COLOR FONT BOX FILE  -- Zeichen freigestellt, auf BOX x BOX eingepasst
glyph() {
    "$CONVERT" -background none -fill "$2" -font "$3" -pointsize 200 \
        label:"$1" -trim +repage -resize "${4}x${4}" "$5"
}

# shrink SRC SIZE DEST
shrink() {
    "$CONVERT" "$1" -filter Lanczos -resize "${2}x${2}" -strip -depth 8 \
        -define png:color-type=6 "$3"
}

# finish SRC SIZE DEST  -- DEST in SIZE and, for screens at 200 %, NAME@2x.png in twice
# the size beside it (Qt picks that variant itself when the picture is loaded through QIcon)
finish() {
    shrink "$1" "$2" "$3"
    shrink "$1" "$(($2 * 2))" "${3%.png}@2x.png"
}

# sym NR TEXT BG BORDER FG [bold] [box]
sym() {
    local nr="$1" text="$2" bg="$3" border="$4" fg="$5" weight="${6:-n}" box="${7:-86}"
    local font="$FONT"
    [ "$weight" = b ] && font="$FONTB"
    tile "$bg" "$border" "$TMP/t.png"
    glyph "$text" "$fg" "$font" "$box" "$TMP/g.png"
    "$CONVERT" "$TMP/t.png" "$TMP/g.png" -gravity center -compose over -composite "$TMP/s.png"
    finish "$TMP/s.png" 32 "$SYM/$nr.png"
}

# psym NR BG BORDER DRAW-ARGS...  -- Kachel plus Zeichnung aus Grundformen
psym() {
    local nr="$1" bg="$2" border="$3"; shift 3
    tile "$bg" "$border" "$TMP/t.png"
    "$CONVERT" "$TMP/t.png" "$@" "$TMP/s.png"
    finish "$TMP/s.png" 32 "$SYM/$nr.png"
}

# ---------------------------------------------------------------- Symbole
# 01 Herz (Liebe)
sym 01 "♥" "#e53935" "#8e1b18" white
# 02 Stern
sym 02 "★" "#1a3a8a" "#0c1d4a" "#ffd54f"
# 03 Geburtstagstorte
psym 03 "#f8bbd0" "#ad5a78" \
    -stroke "#4e2a12" -strokewidth 3 -fill "#8d5524" -draw "roundrectangle 24,66 104,110 6,6" \
    -fill "#fff8e1" -draw "roundrectangle 22,56 106,72 8,8" \
    -stroke none -fill "#e53935" -draw "circle 40,88 44,88" -draw "circle 64,88 68,88" -draw "circle 88,88 92,88" \
    -stroke "#1565c0" -strokewidth 2 -fill "#64b5f6" \
    -draw "rectangle 39,30 47,56" -draw "rectangle 60,26 68,56" -draw "rectangle 81,30 89,56" \
    -stroke "#e65100" -fill "#ffca28" \
    -draw "ellipse 43,21 5,8 0,360" -draw "ellipse 64,17 5,8 0,360" -draw "ellipse 85,21 5,8 0,360"
# 04 Eheringe (Hochzeit)
psym 04 "#fff3e0" "#b07a2a" \
    -fill none -stroke "#8a6110" -strokewidth 16 -draw "circle 48,72 48,42" -draw "circle 80,72 80,42" \
    -stroke "#ffc107" -strokewidth 10 -draw "circle 48,72 48,42" -draw "circle 80,72 80,42" \
    -stroke "#1565c0" -strokewidth 2 -fill "#b3e5fc" -draw "polygon 48,22 58,34 48,44 38,34"
# 05 Geschenk
psym 05 "#c8e6c9" "#4d7f4f" \
    -stroke "#7f0000" -strokewidth 3 -fill "#d32f2f" \
    -draw "rectangle 28,60 100,110" -draw "rectangle 22,46 106,62" \
    -stroke "#b8860b" -fill "#ffd54f" -draw "rectangle 58,46 70,110" \
    -draw "ellipse 50,38 14,9 0,360" -draw "ellipse 78,38 14,9 0,360" -draw "circle 64,40 64,46"
# 06 Kerze (Gedenken)
psym 06 "#263238" "#0f1518" \
    -stroke "#8d7b5a" -strokewidth 3 -fill "#fff8e1" -draw "roundrectangle 50,54 78,112 4,4" \
    -stroke "#222" -strokewidth 3 -draw "line 64,54 64,44" \
    -stroke "#ff6f00" -strokewidth 2 -fill "#ffca28" -draw "ellipse 64,32 10,18 0,360" \
    -stroke none -fill "#fffde7" -draw "ellipse 64,37 4,8 0,360"
# 07 Kreuz (Todestag)
sym 07 "✝" "#d1c4e9" "#5e4a8a" "#311b92" n 80
# 08 Blume (Namenstag)
sym 08 "✿" "#ec407a" "#8c1c47" white
# 09 Musik
sym 09 "♫" "#7e57c2" "#3f2670" white
# 10 Brief
sym 10 "✉" "#eceff1" "#607d8b" "#37474f" n 92
# 11 Telefon
sym 11 "☎" "#26a69a" "#0f5b53" white
# 12 Flugzeug (Reise)
sym 12 "✈" "#29b6f6" "#0d6a94" white
# 13 Anker
sym 13 "⚓" "#0d47a1" "#06255a" white
# 14 Sonne
sym 14 "☀" "#ffeb3b" "#b59a00" "#ef6c00" n 92
# 15 Schirm
sym 15 "☂" "#90a4ae" "#455a64" "#b71c1c"
# 16 Kaffee
sym 16 "☕" "#d7ccc8" "#6d4c41" "#4e342e"
# 17 Kleeblatt (Glück)
sym 17 "☘" "#43a047" "#1b5e20" white
# 18 Pfote (Haustier)
psym 18 "#ffe0b2" "#b26a00" \
    -stroke none -fill "#5d4037" \
    -draw "ellipse 64,84 26,21 0,360" \
    -draw "ellipse 30,58 10,13 0,360" -draw "ellipse 50,38 10,14 0,360" \
    -draw "ellipse 78,38 10,14 0,360" -draw "ellipse 98,58 10,13 0,360"
# 19 Fußball (Sport)
psym 19 "#66bb6a" "#2e7d32" \
    -stroke "#212121" -strokewidth 4 -fill white -draw "circle 64,64 64,22" \
    -stroke "#212121" -strokewidth 3 -fill "#212121" \
    -draw "polygon 64,50 77,60 72,76 56,76 51,60" \
    -draw "line 64,50 64,24" -draw "line 77,60 101,52" -draw "line 72,76 86,98" \
    -draw "line 56,76 42,98" -draw "line 51,60 27,52" \
    -draw "polygon 57,24 71,24 64,31" -draw "polygon 100,44 104,58 96,56" \
    -draw "polygon 92,94 82,104 84,96" -draw "polygon 36,94 46,104 44,96" \
    -draw "polygon 28,44 24,58 32,56"
# 20 Lachgesicht
sym 20 "☺" "#ffca28" "#a17800" "#3e2723" n 92
# 21 Haus (Umzug, Einzug)
sym 21 "⌂" "#8d6e63" "#4e342e" white b 78
# 22 Fahne
sym 22 "⚑" "#ffffff" "#9e9e9e" "#c62828"
# 23 Schere
sym 23 "✂" "#b2ebf2" "#00838f" "#263238"
# 24 Stift
sym 24 "✎" "#fff59d" "#a69b1f" "#33691e"
# 25 Schneeflocke (Winter)
sym 25 "❄" "#81d4fa" "#2a7fb0" white
# 26 Mond und Sterne (Nacht)
psym 26 "#1a237e" "#0a0f3d" \
    -stroke none -fill "#fff176" -draw "circle 58,66 58,24" \
    -fill "#1a237e" -draw "circle 76,56 76,20" \
    -fill "#fff9c4" -draw "polygon 92,74 95,82 103,82 97,87 99,95 92,90 85,95 87,87 81,82 89,82" \
    -draw "circle 100,38 100,34"
# 27 Blitz
sym 27 "⚡" "#424242" "#111111" "#ffeb3b"
# 28 weiblich
sym 28 "♀" "#f48fb1" "#a0405e" white b 84
# 29 männlich
sym 29 "♂" "#64b5f6" "#1e5f9c" white b 84
# 30 Glocke (Hochzeitsglocke, Feiertag)
psym 30 "#5c6bc0" "#283593" \
    -stroke "#8a6100" -strokewidth 4 -fill none -draw "circle 64,26 64,18" \
    -fill "#ffca28" -draw "path 'M 36,92 C 36,44 44,30 64,30 C 84,30 92,44 92,92 L 102,100 L 26,100 Z'" \
    -fill "#8a6100" -draw "circle 64,106 64,98" \
    -stroke none -fill "rgba(255,255,255,0.55)" -draw "ellipse 52,58 5,16 0,360"
# 31 Haken (erledigt)
sym 31 "✓" "#2e7d32" "#123f16" white b 80
# 32 Krone (Jubiläum)
sym 32 "♛" "#6a1b9a" "#360c50" "#ffd54f"
# 33 Äskulapstab (Gesundheit)
sym 33 "⚕" "#e0f2f1" "#4f8f88" "#c62828"
# 34 Frieden
sym 34 "☮" "#aed581" "#5b8a25" "#1b3a0a"
# 35 Pferd
sym 35 "♞" "#a1887f" "#5d4037" "#1b0f0a"
# 36 Hämmer (Arbeit)
sym 36 "⚒" "#ff8a65" "#a84420" "#3e2723"
# 37 Waage (Recht, Amt)
sym 37 "⚖" "#cfd8dc" "#607d8b" "#263238"
# 38 Euro (Geld)
sym 38 "€" "#ffb300" "#8a6100" white b 80
# 39 Unendlich (Treue)
sym 39 "∞" "#ab47bc" "#5e1a6b" white b 90
# 40 Yin und Yang
sym 40 "☯" "#f5f5f5" "#757575" "#212121"
# 41 Wolke
sym 41 "☁" "#4fc3f7" "#1a7aa5" white
# 42 Tannenbaum (Weihnachten)
psym 42 "#b3e5fc" "#3b7fa6" \
    -stroke "#4e2a12" -strokewidth 2 -fill "#795548" -draw "rectangle 56,96 72,114" \
    -stroke "#1b5e20" -strokewidth 3 -fill "#2e7d32" \
    -draw "polygon 64,30 92,66 36,66" -draw "polygon 64,46 100,98 28,98" \
    -draw "polygon 64,26 84,52 44,52" \
    -stroke none -fill "#e53935" -draw "circle 50,86 50,81" -draw "circle 78,78 78,73" -draw "circle 64,62 64,58" \
    -fill "#ffd54f" -stroke "#b8860b" -strokewidth 2 \
    -draw "polygon 64,8 68,19 79,19 70,25 73,36 64,29 55,36 58,25 49,19 60,19"
# 43 Zahnrad (Technik)
sym 43 "⚙" "#78909c" "#37474f" "#eceff1"
# 44 Kreuz (Kartenspiel)
sym 44 "♣" "#c5e1a5" "#5b7f32" "#1b5e20"
# 45 Pik
sym 45 "♠" "#e0e0e0" "#616161" "#000000"
# 46 Karo
sym 46 "♦" "#ffcdd2" "#b35a60" "#d50000"
# 47 Osterei (Ostern)
psym 47 "#dcedc8" "#6b8e3a" \
    -stroke "#5d4037" -strokewidth 3 -fill "#ffb74d" \
    -draw "path 'M 64,14 C 94,14 104,70 100,84 C 96,104 82,114 64,114 C 46,114 32,104 28,84 C 24,70 34,14 64,14 Z'" \
    -stroke none -fill "#e53935" -draw "rectangle 28,58 100,68" \
    -fill "#1e88e5" -draw "rectangle 26,84 102,92" \
    -fill "#fff176" -draw "circle 48,76 48,72" -draw "circle 64,76 64,72" -draw "circle 80,76 80,72" \
    -fill "#8e24aa" -draw "circle 54,40 54,35" -draw "circle 74,40 74,35"
# 48 Lilie
sym 48 "⚜" "#1565c0" "#0a3466" "#ffd54f"
# 49 Atom (Wissenschaft)
sym 49 "⚛" "#00bcd4" "#006b78" white
# 50 Victory-Hand (Prüfung bestanden)
sym 50 "✌" "#ffcc80" "#a86a10" "#5d3a00"
# 51 Schreibende Hand
sym 51 "✍" "#f0f4c3" "#8a9426" "#33691e"
# 52 Heiße Quellen (Urlaub, Kur)
sym 52 "♨" "#ff7043" "#a33a16" white
# 53 Luftballons (Feier, Party)
psym 53 "#fff9c4" "#b0a030" \
    -fill none -stroke "#616161" -strokewidth 2 \
    -draw "path 'M 44,66 Q 54,90 64,112'" -draw "path 'M 84,62 Q 74,90 64,112'" -draw "line 64,52 64,112" \
    -stroke none -fill "#e53935" -draw "ellipse 42,46 18,23 0,360" \
    -fill "#1e88e5" -draw "ellipse 86,42 18,23 0,360" \
    -fill "#43a047" -draw "ellipse 64,32 18,23 0,360" \
    -fill "rgba(255,255,255,0.6)" -draw "ellipse 36,38 4,7 0,360" -draw "ellipse 80,34 4,7 0,360" -draw "ellipse 58,24 4,7 0,360"
# 54 Davidstern
sym 54 "✡" "#e3f2fd" "#5b8bc0" "#0d47a1"
# 55 Halbmond mit Stern
sym 55 "☪" "#00897b" "#004d44" white
# 56 unbekannt / sonstiges
sym 56 "?" "#bdbdbd" "#616161" "#424242" b 78

# ---------------------------------------------------------------- Auge
"$CONVERT" -size ${S}x${S} xc:none \
    -stroke "#263238" -strokewidth 7 -fill white \
    -draw "path 'M 6,64 Q 64,4 122,64 Q 64,124 6,64 Z'" \
    -stroke "#0d47a1" -strokewidth 4 -fill "#1e88e5" -draw "circle 64,64 64,38" \
    -stroke none -fill "#000000" -draw "circle 64,64 64,51" \
    -fill white -draw "circle 72,55 72,50" \
    "$TMP/eye.png"
finish "$TMP/eye.png" 32 "$OUT/eye.png"

# ---------------------------------------------------------------- Verbotszeichen
"$CONVERT" -size ${S}x${S} xc:none \
    -stroke none -fill "rgba(255,255,255,0.85)" -draw "circle 64,64 64,12" \
    -fill none -stroke "#d50000" -strokewidth 16 -draw "circle 64,64 64,14" \
    -strokewidth 16 -draw "line 29,29 99,99" \
    "$TMP/no.png"
finish "$TMP/no.png" 32 "$OUT/no.png"

# ---------------------------------------------------------------- Programmsymbol
# Kalenderblatt mit rotem Kopf, Ringbindung und Herz
calendar() {   # calendar DEST
    glyph "♥" "#e53935" "$FONT" 58 "$TMP/heart.png"
    "$CONVERT" -size ${S}x${S} xc:none \
        -stroke "#37474f" -strokewidth 5 -fill white \
        -draw "roundrectangle 10,16 118,120 14,14" \
        -stroke none -fill "#c62828" -draw "roundrectangle 12,18 116,46 12,12" \
        -draw "rectangle 12,34 116,46" \
        -stroke "#37474f" -strokewidth 2 -fill "#cfd8dc" \
        -draw "roundrectangle 34,6 44,30 5,5" -draw "roundrectangle 84,6 94,30 5,5" \
        -stroke "#b0bec5" -strokewidth 2 -draw "line 22,112 106,112" \
        "$TMP/cal0.png"
    "$CONVERT" "$TMP/cal0.png" "$TMP/heart.png" -geometry +35+50 -compose over -composite "$1"
}
calendar "$TMP/app.png"
finish "$TMP/app.png" 32 "$OUT/app.png"
finish "$TMP/app.png" 64 "$OUT/app64.png"
finish "$TMP/app.png" 32 "$OUT/tray_active.png"

# inaktiv: grau, blass, mit kleinem roten Kreuz
"$CONVERT" "$TMP/app.png" -colorspace Gray -colorspace sRGB \
    -channel RGB -level -40%,100% +channel \
    -stroke white -strokewidth 30 -draw "line 80,80 116,116" -draw "line 116,80 80,116" \
    -stroke "#d50000" -strokewidth 16 -draw "line 80,80 116,116" -draw "line 116,80 80,116" \
    "$TMP/tray_inactive.png"
finish "$TMP/tray_inactive.png" 32 "$OUT/tray_inactive.png"

# ---------------------------------------------------------------- Statusanzeigen (16x16)
"$CONVERT" -size ${S}x${S} xc:none \
    -stroke "#1b5e20" -strokewidth 8 -fill "#43a047" -draw "circle 64,64 64,10" \
    -stroke none -fill "#a5d6a7" -draw "ellipse 54,46 22,14 0,360" \
    -fill "rgba(255,255,255,0.8)" -draw "ellipse 50,40 10,6 0,360" \
    "$TMP/ready.png"
finish "$TMP/ready.png" 16 "$OUT/ready.png"

"$CONVERT" -size ${S}x${S} xc:none \
    -stroke "#7f0000" -strokewidth 8 -fill "#e53935" -draw "circle 64,64 64,10" \
    -stroke none -fill white \
    -draw "polygon 40,32 88,32 64,64" -draw "polygon 40,96 88,96 64,64" \
    -stroke white -strokewidth 7 -draw "line 36,30 92,30" -draw "line 36,98 92,98" \
    "$TMP/busy.png"
finish "$TMP/busy.png" 16 "$OUT/busy.png"

echo "Bilder erzeugt in $OUT"
