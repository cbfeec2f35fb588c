#pragma once

#include <QString>
#include <QStringList>

class TdmA;
class RecordSet;

// The run of a saved search of the window "Genérico": a query whose rows
// are shown and may be edited, an EXECUTE BLOCK run once, or a statement or
// script of statements that change data.
namespace generico {

enum class Tipo {
    Consulta, // returns rows: SELECT (WITH ... SELECT), or EXECUTE BLOCK with SUSPEND
    Bloco,    // EXECUTE BLOCK without SUSPEND, run once
    Script,   // one statement or several separated by ";"
};

// What the text is, judged by its first word after blanks and comments
// (any case) and, for a block, by a SUSPEND outside literals and comments.
Tipo tipoDe(const QString &sql);

// The statements of a script: cut at each ";" outside literals, quoted
// names and comments, trimmed; pieces holding only blanks or comments are
// left out, the text after the last ";" is a piece like the others.
QStringList partes(const QString &sql);

struct Resultado {
    Tipo tipo = Tipo::Script;
    int registros = 0; // a script's rows affected, added up
};

// Runs the saved search `id` (PESQUISA.ID): SEQ_POSICAO starts again at 0,
// then a query becomes the statement of `dm.cdsGenerico`, which is opened
// (exact decimals edited as "0.00", shown as ",##0.00") and whose edits are
// written to the one table its columns come from; a block runs once; a
// script runs whole in one transaction, or nothing of it stays when a piece
// fails (the message names the piece and gives the server's text).
Resultado executar(TdmA &dm, int id);

// The box a finished run shows: caption and text, both empty for a query.
struct Aviso {
    QString titulo;
    QString texto;
    bool operator==(const Aviso &) const = default;
};
Aviso aviso(const Resultado &r);

// Closes the generic record set and points it at its empty statement again.
void fechar(TdmA &dm);

} // namespace generico
