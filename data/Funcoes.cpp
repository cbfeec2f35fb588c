/*
 * Holds the program's tables of actions and their numeric keys: the main window's menu entries
 * and, for each window, the actions of its tree. The tables are built once in function-local
 * statics and searched by name. chave looks an action up first among a window's own actions and
 * then among the main entries. ajuda gives a window's help context, and paginaAjuda turns such a
 * context back into a page name. Users' stored rows refer to these keys, so a key already given
 * out must not be renumbered or reused.
 */
#include "data/Funcoes.h"

#include <QHash>

namespace funcoes {

namespace {

// An empty key combination, used for entries without a shortcut.
constexpr QKeyCombination kNenhuma{};

// The children of a registration window's node, offsets from its key.
std::vector<Acao> cadastro(int k)
{
    // Keys by action: Inserir k+1, Alterar k+2, Deletar k+3, then the others up to Relatório at
    // k+9, so cadastro(210) spans 211 to 219. The list is in alphabetical order, not in key order.
    return {{"Alterar", "aUpdate", k + 2},
            {"Clonar", "aClonar", k + 4},
            {"Contar", "aContar", k + 5},
            {"Deletar", "aDelete", k + 3},
            {"Deletar Todos", "aDeletarTodos", k + 6},
            {"Exportar", "aExportar", k + 7},
            {"Importar", "aImportar", k + 8},
            {"Inserir", "aInsert", k + 1},
            {"Relatório", "aRelatorio", k + 9}};
}

// Customers, sellers and suppliers.
std::vector<Acao> pessoa(int k)
{
    // Like cadastro, with CEP placed at k+4 and Enviar Email, Etiqueta and Rota added: pessoa(510)
    // spans 511 to 523, below fVendedor's 530.
    return {{"Alterar", "aUpdate", k + 2},
            {"CEP", "aCEP", k + 4},
            {"Clonar", "aClonar", k + 5},
            {"Contar", "aContar", k + 6},
            {"Deletar", "aDelete", k + 3},
            {"Deletar Todos", "aDeletarTodos", k + 7},
            {"Enviar Email", "aEnviarEmail", k + 8},
            {"Etiqueta", "aEtiqueta", k + 9},
            {"Exportar", "aExportar", k + 10},
            {"Importar", "aImportar", k + 11},
            {"Inserir", "aInsert", k + 1},
            {"Relatório", "aRelatorio", k + 12},
            {"Rota", "aRota", k + 13}};
}

} // namespace

// Built once on the first call; the returned reference, and the pointers entrada() hands out into
// it, stay valid for the rest of the program. Permissão and Banco Dados have key 0, so chave gives
// 0 for them in the main window, while their windows in janelas() carry help keys of their own.
const std::vector<Entrada> &principal()
{
    // clang-format off
    static const std::vector<Entrada> e = {
        {"aArquivo", 100, nullptr, "Arquivo", kNenhuma, "", nullptr, false, "Arquivo", nullptr},
        {"aConfigurarSistema", 110, "aArquivo", "Configurar Sistema...", Qt::CTRL | Qt::Key_S, nullptr, "preferences-system", false, "Configurar Sistema", "fConfigurarSistema"},
        {"aConfigurarImpressao", 160, "aArquivo", "Configurar Impressão...", Qt::CTRL | Qt::Key_I, nullptr, "printer", false, "Configurar Impressão", nullptr},
        {"aConfigurarImpressaoBobina", 170, "aArquivo", "Configurar Impressão Bobina...", Qt::CTRL | Qt::Key_B, nullptr, "document-print", false, "Configurar Impressão Bobina", nullptr},
        {"aFonte", 180, "aArquivo", "Fonte...", kNenhuma, nullptr, "preferences-desktop-font", false, "Fonte", nullptr},
        {"aPermissao", 0, "aArquivo", "&Permissão...", kNenhuma, "", "system-lock-screen", false, "Permissão", "fPermissao"},
        {"aBancoDados", 0, "aArquivo", "&Banco Dados...", kNenhuma, "", "drive-harddisk", false, "Banco Dados", "fBancoDados"},
        {"aSair", 190, "aArquivo", "Sair", Qt::ALT | Qt::Key_F4, "", "system-log-out", false, "Sair", nullptr},
        {"aMenuNota", 200, nullptr, "Nota", kNenhuma, "", nullptr, false, "Nota", nullptr},
        {"aNota", 210, "aMenuNota", "Nota...", QKeyCombination(Qt::Key_F11), nullptr, "x-office-document", false, "Nota", "fNota"},
        {"aNotaItem", 250, "aMenuNota", "Nota Item...", Qt::CTRL | Qt::Key_F11, nullptr, "x-office-spreadsheet", false, "Nota Item", "fNotaItem"},
        {"aEncalhe", 300, nullptr, "Encalhe", kNenhuma, "", nullptr, false, "Encalhe", nullptr},
        {"aCE", 310, "aEncalhe", "Chamada Encalhe...", QKeyCombination(Qt::Key_F12), nullptr, "mail-reply-sender", false, "Chamada Encalhe", "fCE"},
        {"aCEItem", 350, "aEncalhe", "Chamada Encalhe Item...", Qt::CTRL | Qt::Key_F12, nullptr, "mail-reply-all", false, "Chamada Encalhe Item", "fCEItem"},
        {"aCadastro", 500, nullptr, "Cadastro", kNenhuma, "", nullptr, false, "Cadastro", nullptr},
        {"aVenda", 790, "aCadastro", "Venda...", QKeyCombination(Qt::Key_F2), nullptr, "accessories-calculator", false, "Venda", "fVenda"},
        {"aCliente", 510, "aCadastro", "Cliente...", QKeyCombination(Qt::Key_F3), nullptr, "contact-new", false, "Cliente", "fCliente"},
        {"aVendedor", 530, "aCadastro", "Vendedor...", QKeyCombination(Qt::Key_F4), nullptr, "system-users", false, "Vendedor", "fVendedor"},
        {"aFornecedor", 550, "aCadastro", "Fornecedor...", QKeyCombination(Qt::Key_F5), nullptr, "network-server", false, "Fornecedor", "fFornecedor"},
        {"aProduto", 570, "aCadastro", "Produto...", QKeyCombination(Qt::Key_F6), nullptr, "package-x-generic", false, "Produto", "fProduto"},
        {"aEdicao", 590, "aCadastro", "Edição...", QKeyCombination(Qt::Key_F7), nullptr, "x-office-presentation", false, "Edição", "fEdicao"},
        {"aAutor", 610, "aCadastro", "Autor...", QKeyCombination(Qt::Key_F8), nullptr, "accessories-text-editor", false, "Autor", "fAutor"},
        {"aPesquisa", 630, "aCadastro", "Pesquisa...", QKeyCombination(Qt::Key_F9), nullptr, "system-search", false, "Pesquisa", "fPesquisa"},
        {"aAssunto", 650, "aCadastro", "Assunto...", QKeyCombination(Qt::Key_F10), nullptr, "bookmark-new", false, "Assunto", "fAssunto"},
        {"aEditora", 670, "aCadastro", "Editora...", Qt::CTRL | Qt::Key_E, nullptr, "folder", false, "Editora", "fEditora"},
        {"aGrupo", 690, "aCadastro", "Grupo...", Qt::CTRL | Qt::Key_G, nullptr, "network-workgroup", false, "Grupo", "fGrupo"},
        {"aHistorico", 710, "aCadastro", "Histórico...", Qt::CTRL | Qt::Key_H, nullptr, "x-office-calendar", false, "Histórico", "fHistorico"},
        {"aMovimento", 730, "aCadastro", "Movimento...", Qt::CTRL | Qt::Key_M, nullptr, "view-refresh", false, "Movimento", "fMovimento"},
        {"aEncomenda", 750, "aCadastro", "Encomenda...", Qt::CTRL | Qt::Key_N, nullptr, "mail-message-new", false, "Encomenda", "fEncomenda"},
        {"aGenerico", 770, "aCadastro", "Genérico...", Qt::CTRL | Qt::Key_R, nullptr, "text-x-generic", false, "Genérico", "fGenerico"},
        {"aRelatorio", 400, nullptr, "Relatório", kNenhuma, "", nullptr, false, "Relatório", nullptr},
        {"aRelatorioExtratoCliente", 410, "aRelatorio", "Extrato Cliente...", Qt::SHIFT | Qt::Key_F3, "Relatório Extrato Cliente", "document-print-preview", false, "Extrato Cliente", "fRelatorioExtratoCliente"},
        {"aRelatorioExtratoEdicao", 430, "aRelatorio", "Extrato Edição...", Qt::SHIFT | Qt::Key_F7, "Relatório Extrato Edição", "x-office-document-template", false, "Extrato Edição", nullptr},
        {"aRelatorioTotalMovimento", 450, "aRelatorio", "Total Movimento...", Qt::CTRL | Qt::ALT | Qt::Key_M, "Relatório Total Movimento", "utilities-system-monitor", false, "Total Movimento", "fRelatorioTotalMovimento"},
        {"aRelatorioCE", 460, "aRelatorio", "Chamada Encalhe...", Qt::SHIFT | Qt::Key_F12, "Relatório Chamada Encalhe", "mail-forward", false, "Chamada Encalhe", "fRelatorioCE"},
        {"aRelatorioConfigurarImpressao", 470, "aRelatorio", "Configurar Impressão", kNenhuma, "Relatório Configurar Impressão", nullptr, true, "Configurar Impressão", nullptr},
        {"aRelatorioLinhaSeparadora", 480, "aRelatorio", "Linha Separadora", kNenhuma, nullptr, nullptr, true, "Linha Separadora", nullptr},
        {"aRelatorioRetornarJanelaAnterior", 490, "aRelatorio", "Retornar Janela Anterior", kNenhuma, nullptr, nullptr, true, "Retornar Janela Anterior", nullptr},
        {"aAjuda", 900, nullptr, "Ajuda", kNenhuma, "Ajuda", nullptr, false, "Ajuda", nullptr},
        {"aAjudaVelto", 910, "aAjuda", "Ajuda Velto  F1", kNenhuma, "Ajuda Velto", "help-browser", false, "Ajuda Velto", nullptr},
        {"aSuporte", 920, "aAjuda", "Suporte", kNenhuma, nullptr, "internet-mail", false, "Suporte", nullptr},
        {"aSite", 930, "aAjuda", "Site", kNenhuma, nullptr, "internet-web-browser", false, "Site", nullptr},
        {"aSobre", 940, "aAjuda", "Sobre", kNenhuma, "Sobre Velto", "dialog-information", false, "Sobre", nullptr},
    };
    // clang-format on
    return e;
}

// A window's action keys sit just above the window's own key: fEdicao's run from 591 to 604, below
// fAutor's 610. In fBancoDados, 160 and 170 are left out (159 Compactar, 161 Force Write; 169
// Shutdown, 171 Sweep) because the main entries aConfigurarImpressao and
// aConfigurarImpressaoBobina hold them.
const std::vector<Janela> &janelas()
{
    static const std::vector<Janela> j = {
        // The system configuration: its look-ups and switches.
        {"fConfigurarSistema",
         110,
         nullptr,
         {{"CEP", "aCEP", 114},
          {"Dicas", "aDicas", 115},
          {"Expurgo", "aExpurgo", 116},
          {"Fechar Chamada Encalhe", "aFecharCE", 117},
          {"Fechar Nota", "aFecharNota", 118},
          {"Pasta Backup", "aPastaBackup", 119},
          {"Pasta Capa", "aPastaCapa", 121},
          {"Pasta Documentos", "aPastaDocumentos", 120},
          {"Rota", "aRota", 122}}},
        {"fPermissao", kAjudaPermissao, "permissao.html", {}},
        // The database maintenance. "Start" had the key of "Configurar
        // Impressão Bobina" (170), which users' rows hold for that entry:
        // it has a key of its own.
        {"fBancoDados",
         kAjudaBancoDados,
         "banco-dados.html",
         {{"Ativar Índice", "aAtivarIndice", 154},
          {"Ativar Trigger", "aAtivarTrigger", 155},
          {"Backup", "aBackup", 156},
          {"Buffer Write", "aBufferWrite", 157},
          {"Close", "aClose", 158},
          {"Compactar", "aCompactar", 159},
          {"Force Write", "aForceWrite", 161},
          {"Generator", "aGenerator", 162},
          {"Open", "aOpen", 164},
          {"Page Buffers", "aPageBuffers", 165},
          {"Propriedades", "aPropriedades", 166},
          {"Reparar", "aReparar", 167},
          {"Restaurar", "aRestaurar", 168},
          {"Shutdown", "aShutdown", 169},
          {"Start", "aStart", 172},
          {"Sweep", "aSweep", 171}}},
        {"fNota", 210, nullptr, cadastro(210)},
        {"fNotaItem", 250, nullptr, cadastro(250)},
        {"fCE", 310, nullptr, cadastro(310)},
        {"fCEItem",
         350,
         nullptr,
         {{"Alterar", "aUpdate", 352},
          {"Atualizar Encalhe Venda", "aAtualizarEncalheVenda", 354},
          // A node without an action: the sold copies are worked out by the
          // other bulk actions. Kept for the users' rows that hold it.
          {"Calcular Encalhe Venda", nullptr, 355},
          {"Clonar", "aClonar", 356},
          {"Contar", "aContar", 357},
          {"Deletar", "aDelete", 353},
          {"Deletar Todos", "aDeletarTodos", 358},
          {"Exportar", "aExportar", 359},
          {"Importar", "aImportar", 360},
          {"Inserir", "aInsert", 351},
          {"Pintar Venda", "aPintarVenda", 361},
          {"Relatório", "aRelatorio", 362},
          {"Zerar Encalhe", "aZerarEncalhe", 363},
          {"Zerar Encalhe Venda", "aZerarEncalheVenda", 364},
          {"Zerar Venda", "aZerarVenda", 365}}},
        {"fRelatorioExtratoCliente", 410, nullptr, {}},
        {"fRelatorio", 420, nullptr, {}},
        {"fRelatorioTotalMovimento", 450, nullptr, {}},
        {"fRelatorioCE", 460, nullptr, {}},
        {"fCliente", 510, nullptr, pessoa(510)},
        {"fVendedor", 530, nullptr, pessoa(530)},
        {"fFornecedor", 550, nullptr, pessoa(550)},
        {"fProduto", 570, nullptr, cadastro(570)},
        {"fEdicao",
         590,
         nullptr,
         {{"Alterar", "aUpdate", 592},
          {"Capa", "aCapa", 594},
          {"Clonar", "aClonar", 595},
          {"Contar", "aContar", 596},
          {"Deletar", "aDelete", 593},
          {"Deletar Todos", "aDeletarTodos", 597},
          {"Download Capa", "aDownloadCapa", 604},
          {"Exportar", "aExportar", 598},
          {"Importar", "aImportar", 599},
          {"Inserir", "aInsert", 591},
          {"Inserir Edição Chamada Encalhe", "aInserirEdicaoCE", 600},
          {"Inserir Edição Chamada Encalhe Todos", "aInserirEdicaoCETodos", 601},
          {"Pintar Venda", "aPintarVenda", 602},
          {"Relatório", "aRelatorio", 603}}},
        {"fAutor", 610, nullptr, cadastro(610)},
        {"fPesquisa", 630, nullptr, cadastro(630)},
        {"fAssunto", 650, nullptr, cadastro(650)},
        {"fEditora", 670, nullptr, cadastro(670)},
        {"fGrupo", 690, nullptr, cadastro(690)},
        {"fHistorico", 710, nullptr, cadastro(710)},
        {"fMovimento", 730, nullptr, cadastro(730)},
        {"fEncomenda",
         750,
         nullptr,
         {{"Alterar", "aUpdate", 752},
          {"Clonar", "aClonar", 754},
          {"Contar", "aContar", 755},
          {"Deletar", "aDelete", 753},
          {"Deletar Todos", "aDeletarTodos", 756},
          {"Enviar Email", "aEnviarEmail", 757},
          {"Exportar", "aExportar", 758},
          {"Importar", "aImportar", 759},
          {"Inserir", "aInsert", 751},
          {"Relatório", "aRelatorio", 760}}},
        // The generic query has no count; its saved-search editor (F9) has a
        // key of its own.
        {"fGenerico",
         770,
         nullptr,
         {{"Alterar", "aUpdate", 772},
          {"Clonar", "aClonar", 774},
          {"Deletar", "aDelete", 773},
          {"Deletar Todos", "aDeletarTodos", 775},
          {"Exportar", "aExportar", 776},
          {"Importar", "aImportar", 777},
          {"Inserir", "aInsert", 771},
          {"Pesquisa", "aPesquisa", 492},
          {"Relatório", "aRelatorio", 778}}},
        {"fVenda",
         790,
         nullptr,
         {{"Estoque", "aEstoque", 794},
          {"Pintar Venda", "aPintarVenda", 795},
          {"Capa", "aCapa", 796},
          {"Recibo", "aRecibo", 797},
          {"Recibo Bobina", "aReciboBobina", 798},
          {"Reimprimir último recibo", "aReimprimir", 791},
          {"Reimprimir último recibo bobina", "aReimprimirBobina", 792}}},
    };
    // Nodes with a null action, such as Calcular Encalhe Venda, keep their key in the table but
    // are never matched by chave.
    return j;
}

const Janela *janela(QStringView nome)
{
    // Linear search by name compared as Latin-1; the first window with that name is returned, and
    // an unknown name gives nullptr.
    for (const Janela &j : janelas()) {
        if (nome == QLatin1String(j.janela)) {
            return &j;
        }
    }
    return nullptr;
}

const Entrada *entrada(QStringView acao)
{
    // The same search over the main entries; the first entry with that action name wins.
    for (const Entrada &e : principal()) {
        if (acao == QLatin1String(e.acao)) {
            return &e;
        }
    }
    return nullptr;
}

int chave(QStringView nomeJanela, QStringView acao)
{
    // A window's own action wins over a main entry of the same name: chave("fGenerico",
    // "aPesquisa") gives 492, not the 630 of the main entry aPesquisa. An unknown window falls
    // straight through to the main entries.
    if (const Janela *j = janela(nomeJanela)) {
        for (const Acao &a : j->acoes) {
            // Nodes without an action are skipped, so they never match.
            if (a.acao && acao == QLatin1String(a.acao)) {
                return a.chave;
            }
        }
    }
    // The main window's own entries, menus included.
    const Entrada *e = entrada(acao);
    // For the main window any entry counts, menus too: ("fPrincipal", "aArquivo") gives 100 and
    // ("fPrincipal", "aPermissao") gives 0. For any other window only an entry under a menu
    // counts: ("fRelatorioCE", "aRelatorioConfigurarImpressao") gives 470, while ("fRelatorioCE",
    // "aRelatorio") gives 0 because that entry has no menu.
    if (nomeJanela == QLatin1String("fPrincipal")) {
        return e ? e->chave : 0;
    }
    // A picker or report action named like a main-window entry; the menus
    // themselves ("aRelatorio") are no window's actions.
    return e && e->menu ? e->chave : 0;
}

int ajuda(QStringView nomeJanela)
{
    const Janela *j = janela(nomeJanela);
    // Falls back to 1 for an unknown window or one whose key is 0 or less; paginaAjuda maps 1 to
    // index.html.
    return j && j->chave > 0 ? j->chave : 1;
}

QString paginaAjuda(int contexto)
{
    // Contexts of 1 or less, as ajuda returns for unknown windows, open the index.
    if (contexto <= 1) {
        return QStringLiteral("index.html");
    }
    for (const Janela &j : janelas()) {
        // Only windows with a page of their own match, and the first such window with that key
        // wins.
        if (j.chave == contexto && j.pagina) {
            return QString::fromLatin1(j.pagina);
        }
    }
    // Any other context becomes its own number: a window without a page, such as fCliente with
    // 510, opens "510.html".
    return QStringLiteral("%1.html").arg(contexto);
}

} // namespace funcoes
