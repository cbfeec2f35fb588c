#pragma once

#include "data/Importacao.h"
#include "data/distribuidor/Arquivo.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

class RecordSet;
class TdmA;

// Importing a distributor's delivery file: the rows read into the staging
// record set cdsImportar, checked, shown, and entered as delivery lines
// through the rules of cdsNotaItem (which create the missing products and
// editions), the whole file in one transaction. The window and velto-db run
// the same steps.


// What an import entered: one entry per note, in the order first met.
struct NotaImportada {
    int codigo = 0;
    int codigof = 0;
    bool nova = false;
    int itens = 0;
    int produtosNovos = 0;
    int edicoesNovas = 0;
};

struct ResultadoImportacao {
    QVector<NotaImportada> notas;
    // The rows not entered (their ERRO), with their file line.
    QVector<distribuidor::ErroLinha> naoEntradas;
};

// Step 1. Reads the file into cdsImportar. `fornecedor` is the supplier
// chosen for the whole file; without one a "Lumentra" line names its own.
// The file's questions (a return-call file, another point's file) go to the
// data module's prompt: false when one is answered with Cancel (nothing
// read is kept). Raises Erro, with nothing staged, for an empty file, a file
// without rows of the kind, and lines that do not convert (each named with
// its line number).
bool LerArquivoNota(TdmA &dm, distribuidor::Tipo tipo, const QByteArray &dados,
                    const std::optional<FornecedorArquivo> &fornecedor, const Legenda &legenda = {});

// Step 2. ERRO and ASSUNTO_CADASTRADO of every staged row: an edition already
// on that distributor note, a supplier unknown or deactivated. Raises Erro
// when the rows would need what is missing for all of them (the catalogues
// of code 1 a new product takes). Returns the rows that will be entered.
int VerificarImportacaoNota(TdmA &dm, const Legenda &legenda = {});

// Step 3. Enters the staged rows without ERRO, in ITEM order, as lines of
// cdsNotaItem (opened empty when closed), with the progress window: all in
// one transaction, tried again whole when another workstation holds or takes
// what it needs. On any failure, or "Cancelar", nothing stays in the
// database nor in cdsNotaItem; the error names the file line.
ResultadoImportacao EntrarImportacaoNota(TdmA &dm, const Legenda &legenda = {});

// The three steps with the preview between verifying and entering (`previa`
// shows cdsImportar and returns true for OK). The staging set is closed at
// the end in every case. None when a question or the preview was cancelled.
std::optional<ResultadoImportacao> ImportarArquivoNota(TdmA &dm, distribuidor::Tipo tipo, const QByteArray &dados,
                                                       const std::optional<FornecedorArquivo> &fornecedor,
                                                       const std::function<bool(RecordSet &importar)> &previa,
                                                       const Legenda &legenda = {});
