#pragma once

#include <functional>

namespace db {
class Connection;
}

// Runs `trabalho` in one transaction of `conexao` and commits it: all of its
// writes or none. When another workstation holds a row the work needs (two
// counters selling the same edition update its stock row), everything is
// undone and the work runs again whole after a short, growing pause, under
// the wait cursor, up to `tentativas` times; then "Registro em uso por outra
// estação; tente novamente." is raised and nothing is written. Any other
// failure is raised at once, after the undo.
void EmUmaTransacao(db::Connection &conexao, const std::function<void()> &trabalho, int tentativas = 4);
