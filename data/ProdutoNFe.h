#pragma once

#include <QByteArray>
#include <QString>

class RecordSet;

// The product file of an electronic-invoice issuer, written from the editions
// list: fields separated by "|", every line ended by CR LF (the issuer runs on
// Windows and reads its own line ends).
//
//     PRODUTO|<rows>|
//     A|1.02|
//     I|<CODIGO>|<PRODUTO_NOME>|<EAN>||||UN|<price>|<EAN>|UN|<price>|1.0000|
//     M|0|1|
//     N|41|0|||||||
//
// with the last four lines once per edition, from the first. The text values
// are cleaned of accents and of "|", control characters and anything outside
// printable ASCII, so the file is plain ASCII and a value never breaks a line.
QByteArray TextoProdutoNFe(const RecordSet &edicoes);

// The EAN of a bar code: the digits among its first 13 characters, kept only
// when there are 8, 12 or 13 of them; otherwise empty.
QString EanProdutoNFe(const QString &codigoBarras);

// Writes that text to `arquivo` in one piece, replacing any file there: the
// bytes go to a temporary file in the same folder, renamed over the target
// when complete. Raises Erro when the file cannot be written.
void GravarProdutoNFe(const RecordSet &edicoes, const QString &arquivo);
