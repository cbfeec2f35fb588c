#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVector>

class TdmA;
class Venda;

// The roll (receipt) printer: where its output goes on this system, how a
// printout is written, the framing every framed printout shares, the heading
// of the roll reports and the counter's roll receipt. A printout is built
// whole in memory and sent in one go, so a failure never leaves half of it.
//
// The destination is the user's setting "Impressora/Bobina" (LPT1 when absent
// or empty), read by the program and passed in. What it names, by its shape:
//  - LPTn, USB00n, COMn (any case, an optional ":" behind): the printer port
//    /dev/lp(n-1), /dev/usb/lp(n-1), /dev/ttyS(n-1). It must exist; it is
//    opened for writing and written in one call.
//  - \\Computador\Impressora (or //Computador/Impressora): the shared printer
//    of a Windows network, reached through the CUPS queue of this computer
//    named as the share's last part ("Impressora"); the queue is set up once
//    in CUPS (for instance with an smb:// address).
//  - a path that begins with "/": a file, replaced only once the printout is
//    complete; a device or pipe at that path (anything under /dev, a FIFO)
//    is written as a port is.
//  - any other name without "/" or "\": a CUPS queue of this computer.
//  Printing through CUPS runs `lp -d FILA -o raw` (no shell), the printout on
//  its input, so that the printer receives the bytes unchanged.
//  Refused, with the reason in Portuguese: a Windows drive path (C:\...), a
//  file on a network share (\\Computador\Pasta\arquivo.txt) and a relative
//  path, so that a mistyped setting never becomes a file in the working folder.

struct DestinoBobina {
    enum class Tipo { Dispositivo, Cups, Arquivo };
    Tipo tipo = Tipo::Dispositivo;
    QString nome;    // as configured ("LPT1" for an empty setting), trimmed
    QString caminho; // the device or file path, or the CUPS queue
};

// What the configured destination names (above). Throws Erro for the shapes
// this system cannot reach.
DestinoBobina ResolverDestinoBobina(const QString &configurado);

// One column of a roll line: a text (left-aligned, padded with blanks after
// it) or a number (right-aligned, blanks in front), `largura` characters
// wide. An empty or blank column only takes its place.
struct ColunaBobina {
    QString texto;
    int largura = 0;
    bool numero = false;

    static ColunaBobina Texto(const QString &t, int largura) { return {t, largura, false}; }
    static ColunaBobina Numero(const QString &t, int largura) { return {t, largura, true}; }
};

// A roll line of these columns, each at its place, with at least one blank
// between the contents of neighbouring columns: a number that fills its
// width, or runs over it, moves away from its neighbour into the room the
// line has, and the room it needs is taken from the line's text column (the
// widest text column), which is cut; a number is never cut. Columns left of
// the text column give way to the right, columns right of it to the left.
// Only when the line holds no text column to cut and no room is left does
// it grow wider than the sum of the widths.
QString LinhaBobina(const QVector<ColunaBobina> &colunas);

// Lines as the roll printer takes them: Windows-1252 (a character outside it
// becomes "?"), each line ended by CR LF.
QByteArray TextoBobina(const QStringList &linhas);

// The same inside the framing of the receipt and of the roll reports: first
// the line GS F9 20 NUL (the printer's set-up), after the content two lines
// of one blank, the line ESC m (partial cut) and six lines of one blank that
// feed the paper past the cutter.
QByteArray ImpressaoBobina(const QStringList &conteudo);

// Sends a printout, whole, to the configured destination. Throws Erro with
// the reason in Portuguese, naming the destination; a file destination keeps
// its previous content then.
void EnviarBobina(const QString &configurado, const QByteArray &dados);

// The four lines the shop set for the foot of its printouts (MENSAGEM1 to
// MENSAGEM4 of the configuration), empty ones included.
QStringList MensagensImpressao(TdmA &dm);

// The foot of the roll reports: with `mensagem` the non-empty `mensagens`
// and a rule; with `recibo` the lines for the customer's or distributor's
// receipt and a rule.
void RodapeBobina(QStringList &linhas, const QStringList &mensagens, bool mensagem, bool recibo);

// The destination this user chose in "Configurar Impressão Bobina..." (kept
// with the user's settings; empty: none chosen, which means LPT1).
QString ImpressoraBobina();
void SalvarImpressoraBobina(const QString &destino);

// The 48-column heading the roll reports open with, from the configuration
// row (CONFIGURAR, ID 1): the newsstand's name; address and number; district;
// city - state and postcode; the three telephones; CNPJ or CPF; site; e-mail;
// the working date with the time `hora` and the user's name at the right;
// a rule.
QStringList CabecalhoBobina(TdmA &dm, QTime hora = QTime::currentTime());

// The counter's roll receipt without the framing, 48 columns: the shop's
// heading, "Comprovante Venda" at `agora`, one line a sale line, the totals,
// the customer, the signature lines of a "Fiado" sale and the shop's messages.
QStringList ReciboBobina(TdmA &dm, const Venda &venda, const QDateTime &agora = QDateTime::currentDateTime());

// Prints the receipt, framed, on the configured destination.
void ImprimirReciboBobina(TdmA &dm, const Venda &venda, const QString &destino);
