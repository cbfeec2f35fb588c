#pragma once

#include <chrono>
#include <functional>

namespace db {
class Connection;
}

// How a piece of work that met another workstation's lock is tried again:
// after a pause drawn at random between half and one and a half times
// `pausa`, which doubles after each try up to `pausaMaxima` (two
// workstations that met each other do not come back at the same moment and
// meet again), at most `tentativas` tries in all, and no new try once
// `prazo` has passed since the first began (zero: the tries alone bound it).
struct Insistencia {
    int tentativas = 4;
    std::chrono::milliseconds pausa{100};
    std::chrono::milliseconds pausaMaxima{400};
    std::chrono::milliseconds prazo{0};
};

// Runs `trabalho` in one transaction of `conexao` and commits it: all of its
// writes or none. When another workstation holds a row the work needs (two
// counters selling the same edition update its stock row), everything is
// undone and the work runs again whole after a short pause, under the wait
// cursor, as `insistencia` says (by default four tries in all, after about
// 100, 200 and 400 ms); then "Registro em uso por outra estação; tente
// novamente." is raised and nothing is written. Any other failure is raised
// at once, after the undo.
void EmUmaTransacao(db::Connection &conexao, const std::function<void()> &trabalho, const Insistencia &insistencia);
void EmUmaTransacao(db::Connection &conexao, const std::function<void()> &trabalho, int tentativas = 4);
