#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

// Free-standing text and file routines shared by the windows and the data
// module. None of them keeps state. Those that can fail throw Erro with the
// Portuguese text the caller shows.

// Plain printable ASCII for export files: trims, drops the accents of the
// Portuguese letters, turns ";" into "," and ª º | " into ".", every other
// character outside 32..126 (line breaks, tabs, other letters) into a blank,
// and leaves no two blanks side by side.
QString RemoverAcentos(const QString &text);

// The ASCII digits "0".."9" of the text, in order.
QString SomenteNumeros(const QString &text);

// Appends `condition` to a WHERE clause when `flag` is set: "WHERE " before
// the first one, "AND " before each further one. Conditions end with a blank.
void AdicionarCondicao(bool flag, QString &where, const QString &condition);

// How many positions of the text hold `c`.
int ContarCaractere(const QString &text, QChar c);

// The lines of a text, split at CR, LF and CR LF; a line break at the very
// end does not add an empty line.
QStringList DividirLinhas(const QString &texto);

// The text of bytes that begin with a byte-order mark (UTF-8, UTF-16, UTF-32)
// in that encoding, without the mark; empty text and `temMarca` false when
// there is no mark.
QString TextoPelaMarca(const QByteArray &dados, bool *temMarca = nullptr);

// The lines of a text file's bytes: in the encoding a byte-order mark at the
// start names (the mark itself dropped), else in Windows-1252.
QStringList LinhasDeTexto(const QByteArray &dados);

// The lines of bytes read one byte per character (ISO 8859-1), zero bytes
// dropped: the way files padded with zeros, or written two bytes a letter
// without a mark, still read as text.
QStringList LinhasPorByte(QByteArray dados);

// The whole file. Throws Erro with the Portuguese text when it cannot be read.
QByteArray LerArquivo(const QString &path);

// Loads a file one byte per character (ISO 8859-1), dropping zero bytes, and
// replaces `lines` with its lines (LinhasPorByte). Throws Erro when the file
// cannot be read.
void CarregarArquivoTexto(const QString &path, QStringList &lines);

// The text padded with blanks to `width`, behind it or in front of it; a text
// already as long as `width` or longer comes back unchanged.
QString CompletarDireita(const QString &text, int width);
QString CompletarEsquerda(const QString &text, int width);

// Piece `field` (from 1) of `line` split at every `delimiter`, trimmed. There
// is no quoting and blanks do not split. Throws Erro when the line has fewer
// pieces.
QString ExtrairCampo(const QString &line, int field, QChar delimiter);

// The trimmed text with zeros in front, exactly `width` characters long: a
// longer text loses characters on the left.
QString CompletarZeros(const QString &text, int width);

// Modulo-11 check digits of the Brazilian tax numbers. True when the last two
// characters are the check digits of the others; false for a number of the
// wrong length. Throws Erro when a character is not a digit (punctuation must
// have been removed by the caller).
bool ValidarCPF(const QString &cpf);
bool ValidarCNPJ(const QString &cnpj);

// The complete number with its two check digits appended: 9 digits give an
// 11-digit CPF, 12 digits a 14-digit CNPJ. Throws Erro on other input.
QString DigitosCPF(const QString &nine);
QString DigitosCNPJ(const QString &twelve);

// Writes a file whole or not at all: `escrever` fills a temporary file beside
// it, which takes the file's place only once it is complete. When anything
// fails (a missing or read-only folder, `escrever` throws) a file already
// there stays as it was and no temporary file is left behind. Throws Erro
// with the Portuguese text.
void GravarArquivo(const QString &arquivo, const std::function<void(QIODevice &)> &escrever);
void GravarArquivo(const QString &arquivo, const QByteArray &dados);

// The user's documents folder without a trailing separator; empty when the
// system does not know it or the path is longer than 260 characters.
QString PastaMeusDocumentos();

// The four-part version ("major.minor.release.build") of a program file. Only
// the program's own file carries one; any other path gives empty text.
QString VersaoArquivo(const QString &path);
