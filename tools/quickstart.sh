#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main program on the embedded
# demo database.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
tools/install-deps.sh
cmake -S . -B build
cmake --build build -j2
exec build/bin/tavro-sql --create build/tavro-demo.db -e \
  "SELECT USER USUARIO, TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS') AGORA, 'Tavro - Consulta de Produção da Desossa' MODULO FROM DUAL"
