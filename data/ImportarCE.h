#pragma once

#include "data/ImportarNota.h"

#include <QStringList>

// Importing a distributor's return-call file: the rows read into the
// staging record set cdsImportar, each matched with the editions it names,
// shown, and entered into a new return call as lines of cdsCEItem through
// their rules (which propose the quantities from each edition's counters),
// the whole call in one transaction. The window and velto-db run the same
// steps.

// What an import entered.
struct ChamadaImportada {
    int codigo = 0;
    int codigof = 0;
    int itens = 0;
    // Each difference between the file and the edition's figures (the ERRO
    // of the line entered), and each row not entered with its reason.
    QStringList diferencas;
    QVector<distribuidor::ErroLinha> naoEntradas;
};

// Step 1, as for delivery files (LerArquivoNota), with the return call's
// questions (a stock or delivery file, another point's file).
bool LerArquivoCE(TdmA &dm, distribuidor::Tipo tipo, const QByteArray &dados,
                  const std::optional<FornecedorArquivo> &fornecedor, const Legenda &legenda = {});

// Step 2. EDICAO_CODIGO of every staged row: the first edition of the
// row's supplier, product and edition distributor codes; "Edição não
// encontrada" in ERRO when there is none. Returns the rows found.
int VerificarImportacaoCE(TdmA &dm, const Legenda &legenda = {});

// Step 3. A new return call dated the working date, and for each row found
// (in ITEM order) one line per matching edition, typed by the edition's
// code so the quantities come from its counters; the differences with the
// file in the line's ERRO. A line the rules refuse is not entered and is
// listed with its reason; all the rest in one transaction. On any other
// failure, or "Cancelar", nothing stays.
ChamadaImportada EntrarImportacaoCE(TdmA &dm, const Legenda &legenda = {});

// The three steps with the preview between (see ImportarArquivoNota).
std::optional<ChamadaImportada> ImportarArquivoCE(TdmA &dm, distribuidor::Tipo tipo, const QByteArray &dados,
                                                  const std::optional<FornecedorArquivo> &fornecedor,
                                                  const std::function<bool(RecordSet &importar)> &previa,
                                                  const Legenda &legenda = {});
