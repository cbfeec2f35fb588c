#pragma once

#include <QString>

#include <functional>

namespace db {
struct ConnectionParams;
}

// Makes a new Velto database: created with the whole structure and, when
// asked, filled with the demonstration data (scale 1). Any failure drops what
// was made, so a half-made database never looks like a shop; the same holds
// when `andamento` throws (the user cancelled). A file path is refused when
// the file exists already. `andamento` hears each step.
void CriarBanco(const db::ConnectionParams &params, bool demonstracao,
                const std::function<void(const QString &passo)> &andamento = {});
