#pragma once

#include <QKeyCombination>
#include <QString>
#include <QStringView>

#include <vector>

// The one table of the program's functions: what the main window offers, what
// each window's actions are, which permission key governs each of them, where
// it sits in the permission tree and which help page tells about it. The main
// window, every window, the permission tree, the help and the tests read it.
//
// A key is the position (counted from 1) of the function's flag in
// PERMISSAO.PERMITE and the "tag" of its actions; a window's key is also its
// help context. Keys are stored in the users' rows: never renumber one, and
// give a new function a key nobody used before.
namespace funcoes {

// An entry of the main window, in the order of its menus; a top-level menu
// has no `menu`. The permission tree lists the entries with a key (and those
// whose window has governed actions) in this order.
struct Entrada {
    const char *acao;       // object name of the action: "aCliente"
    int chave;              // 0: not governed
    const char *menu;       // the top-level action of its menu; null for a menu
    const char *texto;      // caption: "Cliente..."
    QKeyCombination teclas; // shortcut
    const char *dica;       // null: the caption without its trailing dots; "": no hint
    const char *icone;      // tool-bar icon (resource name), or null
    bool marcavel;          // a check item
    const char *no;         // the text of its node in the permission tree
    const char *janela;     // object name of the window it opens, or null
};
const std::vector<Entrada> &principal();

// An action of a window governed by its own key, with the text of its node
// in the permission tree (under the window's node). A window's pickers and
// report actions named like main-window actions ("aFornecedor", F5) carry
// the key of that entry and have no node of their own.
struct Acao {
    const char *texto; // node text: "Exportar"
    const char *acao;  // object name; null: a node kept for rows that hold it, with no action
    int chave;
};

// A window: its object name, its key (its help context; 0: the index), the
// help page when it is not named after the key, and its own actions in the
// tree's order.
struct Janela {
    const char *janela;
    int chave;
    const char *pagina;
    std::vector<Acao> acoes;
};
const std::vector<Janela> &janelas();

// The window of an object name; null when the table does not list it.
const Janela *janela(QStringView nome);
// The main-window entry of an action name; null when there is none.
const Entrada *entrada(QStringView acao);

// The key of action `acao` in window `janela`: its own key, else that of the
// main-window entry of the same name (not a menu), else 0 (not governed).
int chave(QStringView janela, QStringView acao);

// The help context of a window (its key; 1, the index, when it has none).
int ajuda(QStringView janela);
// The help page of a context: "510.html", a page named in the table, or
// "index.html" for the index and contexts without a page of their own.
QString paginaAjuda(int contexto);

// Help contexts of the windows whose pages go by name rather than by key.
inline constexpr int kAjudaPermissao = 140;
inline constexpr int kAjudaBancoDados = 150;

} // namespace funcoes
