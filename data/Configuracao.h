#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVariantMap>

#include <array>

class TdmA;

// The configuration row of the database (CONFIGURAR, ID = 1) as the window
// "Configurar Sistema" edits it, and its save.

// The columns the window edits, in the table's order (the order of the
// assignments of the save).
enum class ColunaConfiguracao {
    NomeBanca,
    Contato,
    Endereco,
    Numero,
    Complemento,
    Bairro,
    Cidade,
    UF,
    CEP,
    Fone1,
    Fone2,
    Fone3,
    CNPJ,
    IE,
    Email,
    Site,
    ServidorSMTP,
    Login,
    Senha,
    Porta,
    SSL,
    Mensagem1,
    Mensagem2,
    Mensagem3,
    Mensagem4,
    PastaBackup,
    PastaDocumentos,
    PastaCapa,
    FecharNota,
    FecharCE,
    Dicas,
    Expurgo,
};
inline constexpr int NumeroColunasConfiguracao = int(ColunaConfiguracao::Expurgo) + 1;

// The column's name in the table ("NOME_BANCA").
QString NomeColuna(ColunaConfiguracao coluna);
// How many characters the window lets the user type: the column's length,
// except the password, typed in plain text and stored longer in Base64.
int TamanhoColuna(ColunaConfiguracao coluna);

// The configuration values the program works with while it runs: read with
// the row at log-in and refreshed once the window's save was taken.
struct ValoresConfiguracao {
    QString NomeBanca;
    QString Email;
    QString ServidorSMTP;
    QString ServidorSMTPLogin;
    QString ServidorSMTPSenha;
    QString Porta;
    QString SSL;
    QString PastaDocumentos;
    QString PastaCapa;
    bool FecharNota = false;
    bool FecharCE = false;
    bool Dicas = false;
    bool Expurgo = false;
};

// The row as stored: texts as typed, masked fields without their literals,
// the password in Base64, the switches "S" or "N". A column without value
// (or a database without the row) reads as empty.
struct Configuracao {
    std::array<QString, NumeroColunasConfiguracao> valores;

    QString &operator[](ColunaConfiguracao c) { return valores[std::size_t(c)]; }
    const QString &operator[](ColunaConfiguracao c) const { return valores[std::size_t(c)]; }
    // A switch is on when its column holds "S".
    bool ligado(ColunaConfiguracao c) const { return (*this)[c] == QLatin1String("S"); }
};

Configuracao LerConfiguracao(TdmA &dm);

// The fields the user changed, by column, with the values as the window
// holds them: the password in plain text, the switches "S" or "N". The map
// keeps them in the table's order.
using AlteracoesConfiguracao = QMap<ColunaConfiguracao, QString>;

// The statement of a save: "UPDATE CONFIGURAR SET <column> = :<column>, ...
// WHERE ID = 1" with the changed columns in the table's order and their
// stored values as parameters (so any apostrophe travels as it is). Empty
// when nothing changed.
struct AtualizacaoConfiguracao {
    QString sql;
    QVariantMap parametros;
};
AtualizacaoConfiguracao MontarAtualizacao(const AlteracoesConfiguracao &alteracoes);

// The folders among the changes that do not exist, as the warnings to show:
// caption ("Pasta Backup", "Pasta Documentos", "Pasta Capa") and text (the
// folder, "\r", "Pasta não existe."). An empty backup folder is not warned
// about (nothing to check), an empty documents folder stands for the Velto
// folder of the user's documents, an empty cover folder is warned about.
QList<QPair<QString, QString>> AvisosPastas(const AlteracoesConfiguracao &alteracoes);

// Sends the changes in one UPDATE (no statement when there is none) and,
// once the server took it, refreshes the data module's log-in values of
// the changed columns. When the server refuses it, those values stay as
// they were and the refusal is thrown (Erro) with the server's text.
void SalvarConfiguracao(TdmA &dm, const AlteracoesConfiguracao &alteracoes);

// The stored form of the SMTP password (Base64 of its UTF-8 bytes: an
// encoding, not a protection), and back (empty when the stored text is not
// Base64).
QString CodificarSenha(const QString &senha);
QString DecodificarSenha(const QString &armazenada);

// From this structure version on the SMTP password is kept out of
// CONFIGURAR, which every user reads: CONFIGURAR_SMTP is read only through
// SENHA_SMTP, which gives it to the administrator and to the users allowed
// to send e-mail (nothing to the others), and written through
// GRAVAR_SENHA_SMTP. Before it, the column CONFIGURAR.SENHA holds it.
constexpr int VersaoSenhaSmtpProtegida = 6;
// The SMTP password the user connected may read (empty when none).
QString LerSenhaSmtp(TdmA &dm);

// The folder of the documents (PDF copies of reports) for the stored
// PASTA_DOCUMENTOS: its trimmed text or, when that is empty, the Velto
// folder inside the user's documents folder, with a closing separator.
QString PastaDocumentosEfetiva(const QString &armazenada);

// Where the dialogs that save or open the user's files start: the documents
// folder when it exists on this computer, else the user's home (never the
// program's working folder).
QString PastaInicialArquivos(const QString &pastaDocumentos);

// Puts a stored value into the data module's log-in value it feeds (the
// name of the shop, the SMTP settings, the folders and the switches);
// nothing for the other columns.
void AplicarConfiguracao(TdmA &dm, ColunaConfiguracao coluna, const QString &armazenado);
