/*
 * Turns receipts and roll reports into bytes for a 48-column roll printer and sends them to the
 * destination the user set. ResolverDestinoBobina reads the shape of the setting and yields a
 * port, a file or a CUPS queue. EnviarBobina hands the whole byte array to the matching writer,
 * which throws Erro on any failure. LinhaBobina lays out fixed-width columns and moves numbers
 * apart so they never touch. ReciboBobina and CabecalhoBobina build line lists from the
 * configuration row, and ImpressaoBobina frames them for sending.
 */
#include "data/Bobina.h"

#include "data/ModuloDados.h"
#include "base/Erro.h"
#include "base/Formatos.h"
#include "data/Rotinas.h"
#include "data/Venda.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"
#include "db/Win1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

// The roll line width in characters; Regua and the right-aligned totals of the receipt are sized
// to it.
constexpr int Largura = 48;

const QString Regua(Largura, u'-');

// How long `lp` may take to hand the printout to CUPS.
constexpr int EsperaLp = 60000;

// The destination in messages: its configured name and, when it leads
// elsewhere, the path or queue in parentheses.
QString descrever(const DestinoBobina &d)
{
    // For "LPT1" resolved to /dev/lp0 this gives "LPT1 (/dev/lp0)"; a file path or a queue that is
    // named as configured shows once.
    return d.nome == d.caminho ? d.nome : QStringLiteral("%1 (%2)").arg(d.nome, d.caminho);
}

void escreverDispositivo(const DestinoBobina &d, const QByteArray &dados)
{
    // Never created: a port that is not there is a missing printer, not a
    // new file.
    if (!QFileInfo::exists(d.caminho)) {
        throw Erro(QStringLiteral("Impressora bobina não encontrada: %1").arg(descrever(d)));
    }
    QFile f(d.caminho);
    // ExistingOnly also keeps QFile from creating the path if it vanished after the check.
    if (!f.open(QIODevice::WriteOnly | QIODevice::ExistingOnly | QIODevice::Unbuffered)) {
        throw Erro(QStringLiteral("Não foi possível abrir a impressora bobina %1: %2").arg(descrever(d), f.errorString()));
    }
    // A write that returns less than the whole printout counts as a failure; nothing retries the
    // remainder.
    if (f.write(dados) != dados.size()) {
        throw Erro(
            QStringLiteral("Não foi possível imprimir na impressora bobina %1: %2").arg(descrever(d), f.errorString()));
    }
}

void gravarArquivo(const DestinoBobina &d, const QByteArray &dados)
{
    const QFileInfo info(d.caminho);
    // Checked before QSaveFile is opened, so a missing folder or a folder path gets its own
    // message instead of QSaveFile's open error.
    if (!info.absoluteDir().exists()) {
        throw Erro(QStringLiteral("Pasta não encontrada para o arquivo da impressora bobina: %1").arg(d.caminho));
    }
    if (info.isDir()) {
        throw Erro(QStringLiteral("A impressora bobina %1 é uma pasta; informe o caminho de um arquivo").arg(d.caminho));
    }
    // The explicit flush: when the last buffered bytes fail to reach the
    // disk (a full disk), QSaveFile's commit alone still replaces the file
    // with the part that was written and reports success.
    QSaveFile f(d.caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(dados) != dados.size() || !f.flush() || !f.commit()) {
        throw Erro(
            QStringLiteral("Não foi possível gravar o arquivo da impressora bobina %1: %2").arg(d.caminho, f.errorString()));
    }
}

void imprimirCups(const DestinoBobina &d, const QByteArray &dados)
{
    QProcess lp;
    lp.start(QStringLiteral("lp"), {QStringLiteral("-d"), d.caminho, QStringLiteral("-o"), QStringLiteral("raw")});
    // This wait fails when lp cannot be found or run, hence the hint to install the CUPS client.
    if (!lp.waitForStarted()) {
        throw Erro(QStringLiteral("Não foi possível executar o comando lp do CUPS para a impressora bobina %1: %2\n"
                                  "Para imprimir pelo CUPS, instale-o neste computador (pacote cups-client).")
                       .arg(descrever(d), lp.errorString()));
    }
    lp.write(dados);
    // Closing the input gives lp its end of file; without it lp would keep waiting for more and
    // run into the 60-second timeout.
    lp.closeWriteChannel();
    if (!lp.waitForFinished(EsperaLp)) {
        // After a timeout the process is killed and waited for, so lp is gone before the throw.
        lp.kill();
        lp.waitForFinished();
        throw Erro(QStringLiteral("O CUPS não respondeu em %1 segundos à impressão na impressora bobina %2")
                       .arg(EsperaLp / 1000)
                       .arg(descrever(d)));
    }
    // A crash and a non-zero exit code both count as a refusal; lp's error output is shown as the
    // reason, or the exit code when lp wrote nothing.
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        const QString motivo = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
        throw Erro(QStringLiteral("O CUPS recusou a impressão na impressora bobina %1:\n%2")
                       .arg(descrever(d),
                            motivo.isEmpty() ? QStringLiteral("lp terminou com o código %1").arg(lp.exitCode()) : motivo));
    }
}

// The configuration row's texts that the roll printouts use; all empty when
// the row is missing.
class ConfiguracaoRecibo
{
public:
    // Runs its single query at construction; each lookup then reads the row already fetched.
    explicit ConfiguracaoRecibo(TdmA &dm)
        : m_rs(dm.Pesquisar(
            QStringLiteral("SELECT ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CEP, CNPJ, FONE1, FONE2, FONE3, SITE, EMAIL, "
                           "MENSAGEM1, MENSAGEM2, MENSAGEM3, MENSAGEM4 FROM CONFIGURAR WHERE ID = 1")))
    {
    }

    QString operator[](const char *coluna) const
    {
        // Every column reads as empty when CONFIGURAR has no row with ID 1, so printouts show
        // blanks instead of failing.
        return m_rs->isEmpty() ? QString() : m_rs->fieldByName(QString::fromLatin1(coluna)).asString();
    }

private:
    std::unique_ptr<RecordSet> m_rs;
};

QString fone(const QString &numero)
{
    return fmt::aplicarMascara(fmt::MascaraFone, numero);
}

QString semBrancosFinais(QString texto)
{
    // Only trailing whitespace goes; leading blanks of a text column stay.
    while (!texto.isEmpty() && texto.back().isSpace()) {
        texto.chop(1);
    }
    return texto;
}

} // namespace

DestinoBobina ResolverDestinoBobina(const QString &configurado)
{
    using Tipo = DestinoBobina::Tipo;
    // An empty or blank setting falls back to LPT1; otherwise the trimmed text is both the name
    // shown in messages and the basis of the path.
    const QString nome = configurado.trimmed().isEmpty() ? QStringLiteral("LPT1") : configurado.trimmed();

    // Leading zeros are allowed and the number must be at least 1: "usb002:" gives /dev/usb/lp1
    // and "COM3" gives /dev/ttyS2. "LPT0" does not match and, holding no slash, ends up as a CUPS
    // queue named LPT0.
    static const QRegularExpression porta(QStringLiteral("^(LPT|COM|USB)0*([1-9][0-9]*):?$"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (const auto m = porta.match(nome); m.hasMatch()) {
        const QString tipo = m.captured(1).toUpper();
        const QString modelo = tipo == u"LPT"   ? QStringLiteral("/dev/lp%1")
                               : tipo == u"USB" ? QStringLiteral("/dev/usb/lp%1")
                                                : QStringLiteral("/dev/ttyS%1");
        // Ports count from 1 and devices from 0, hence the minus one.
        return {Tipo::Dispositivo, nome, modelo.arg(m.captured(2).toInt() - 1)};
    }

    if (nome.startsWith(u"\\\\") || nome.startsWith(u"//")) {
        static const QRegularExpression barras(QStringLiteral("[\\\\/]"));
        // Exactly two parts must follow the leading slashes: "\\srv\fila" gives the queue "fila",
        // while "\\srv" and "\\srv\pasta\a.txt" are refused.
        const QStringList partes = nome.mid(2).split(barras, Qt::SkipEmptyParts);
        if (partes.size() == 2) {
            return {Tipo::Cups, nome, partes.at(1)};
        }
        throw Erro(QStringLiteral("A impressora bobina %1 não é uma impressora compartilhada (\\\\Computador\\Impressora).\n"
                                  "Um arquivo numa pasta da rede só é gravado com a pasta montada neste computador: "
                                  "informe então o caminho completo do arquivo, começando por /.")
                       .arg(nome));
    }

    if (nome.startsWith(u'/')) {
        const QFileInfo info(nome);
        // Anything under /dev counts as a device even when missing, so escreverDispositivo then
        // reports a missing printer. Elsewhere only an existing path that is neither a file nor a
        // folder (a FIFO) is a device, and a missing path is a file to create.
        const bool dispositivo = nome.startsWith(u"/dev/") || (info.exists() && !info.isFile() && !info.isDir());
        return {dispositivo ? Tipo::Dispositivo : Tipo::Arquivo, nome, nome};
    }

    static const QRegularExpression unidade(QStringLiteral("^[A-Za-z]:"));
    // Tested after the "/" case, so a backslash inside an absolute path does not lead to this
    // refusal.
    if (nome.contains(u'\\') || unidade.match(nome).hasMatch()) {
        throw Erro(QStringLiteral("A impressora bobina %1 é um caminho do Windows, que não existe neste computador.\n"
                                  "Informe o caminho completo do arquivo, começando por / (por exemplo "
                                  "/home/usuario/bobina.txt).")
                       .arg(nome));
    }
    // A relative path holding "/" is refused, so only a bare name is left to become a CUPS queue.
    if (nome.contains(u'/')) {
        throw Erro(
            QStringLiteral("Informe o caminho completo do arquivo da impressora bobina, começando por /: %1").arg(nome));
    }
    return {Tipo::Cups, nome, nome};
}

QString LinhaBobina(const QVector<ColunaBobina> &colunas)
{
    struct Lugar {
        QString conteudo; // without the padding blanks
        int inicio = 0;   // first character's place once laid out
    };
    const int n = int(colunas.size());
    QVector<int> nominal(n); // where each column begins when nothing collides
    QVector<Lugar> lugar(n);
    int largura = 0;
    int corte = -1; // the text column that gives room
    // Nominal starts are running sums of the widths. The text column chosen is the widest; among
    // equal widths the first wins, since the comparison is strict.
    for (int i = 0; i < n; ++i) {
        const ColunaBobina &c = colunas[i];
        nominal[i] = largura;
        largura += c.largura;
        // Numbers lose blanks on both sides, texts only after them.
        lugar[i].conteudo = c.numero ? c.texto.trimmed() : semBrancosFinais(c.texto);
        if (!c.numero && (corte < 0 || c.largura > colunas[corte].largura)) {
            corte = i;
        }
    }
    // Columns before the text column, left to right: each begins after the
    // previous content and a blank.
    const int fimEsquerda = corte < 0 ? 0 : corte;
    // minimo is the first place the next left-side content may start: one past the previous
    // content and its blank.
    int minimo = 0;
    for (int i = 0; i < fimEsquerda; ++i) {
        Lugar &l = lugar[i];
        if (l.conteudo.isEmpty()) {
            continue;
        }
        const int tamanho = int(l.conteudo.size());
        // A number stays right-aligned at its nominal end unless that would start before minimo,
        // and then it moves right. For example, a quantity "2" in a 3-wide column starts at 2, so
        // a 10-digit code in the next 10-wide column starts at 4 instead of 3.
        l.inicio = colunas[i].numero ? std::max(nominal[i] + colunas[i].largura, minimo + tamanho) - tamanho
                                     : std::max(nominal[i], minimo);
        minimo = l.inicio + tamanho + 1;
    }
    // Columns after it (all of them without a text column), right to left:
    // each ends before the next content and a blank.
    int limite = std::numeric_limits<int>::max(); // first place the content may not take
    // With a text column the loop stops just right of it. Without one it runs down to column 0,
    // and the left-to-right pass above did nothing because fimEsquerda is 0.
    for (int i = n - 1; i > fimEsquerda || (corte < 0 && i >= 0); --i) {
        Lugar &l = lugar[i];
        if (l.conteudo.isEmpty()) {
            continue;
        }
        if (colunas[i].numero) {
            // A right-side number is right-aligned but must end before limite; its start may fall
            // below 0, which the shift below absorbs.
            l.inicio = std::min(nominal[i] + colunas[i].largura, limite) - int(l.conteudo.size());
        } else {
            l.inicio = nominal[i];
            if (limite != std::numeric_limits<int>::max()) {
                // A right-side text keeps its nominal start, is cut at limite and loses its
                // trailing blanks; a text cut to nothing takes no room.
                l.conteudo = semBrancosFinais(l.conteudo.left(std::max(0, limite - l.inicio)));
            }
            if (l.conteudo.isEmpty()) {
                continue;
            }
        }
        limite = l.inicio - 1;
    }
    // The text column takes what is left between them.
    if (corte >= 0) {
        Lugar &l = lugar[corte];
        // In the receipt, prices 5.00 and 10.00 in the two 8-wide columns ending at 48 put the
        // price at 36, so limite becomes 35. A product starting at 20 then keeps at most 15
        // characters.
        l.inicio = std::max(nominal[corte], minimo);
        if (limite != std::numeric_limits<int>::max()) {
            l.conteudo = semBrancosFinais(l.conteudo.left(std::max(0, limite - l.inicio)));
        }
    }
    int deslocamento = 0;
    for (const Lugar &l : lugar) {
        if (!l.conteudo.isEmpty()) {
            // deslocamento is how far the most negative start lies left of 0; every content is
            // shifted right by that amount.
            deslocamento = std::max(deslocamento, -l.inicio);
        }
    }
    // The line starts at the summed widths and only grows when a shifted content ends beyond them.
    // For example, two 3-wide number columns holding "12345" and "1" start at -2 and 5; with a
    // shift of 2 the line becomes "12345  1", 8 wide.
    QString linha(largura, u' ');
    for (const Lugar &l : lugar) {
        if (l.conteudo.isEmpty()) {
            continue;
        }
        const int inicio = l.inicio + deslocamento;
        if (linha.size() < inicio + l.conteudo.size()) {
            linha.resize(inicio + l.conteudo.size(), u' ');
        }
        // Replacing as many characters as the content holds keeps the line length, so later
        // columns stay in their places.
        linha.replace(inicio, l.conteudo.size(), l.conteudo);
    }
    return linha;
}

QByteArray TextoBobina(const QStringList &linhas)
{
    QString texto;
    // Every line, the last one too, ends with CR LF before the text is converted.
    for (const QString &l : linhas) {
        texto += l;
        texto += QStringLiteral("\r\n");
    }
    return toWin1252(texto);
}

QByteArray ImpressaoBobina(const QStringList &conteudo)
{
    // The explicit length 6 keeps the \x00 byte and what follows it; without the length QByteArray
    // would stop at that byte.
    static const QByteArray inicio("\x1D\xF9\x20\x00\r\n", 6);
    // Both frame parts are built once and shared by every call.
    static const QByteArray fim = QByteArray(" \r\n").repeated(2) + QByteArray("\x1B\x6D\r\n")
                                  + QByteArray(" \r\n").repeated(6);
    return inicio + TextoBobina(conteudo) + fim;
}

void EnviarBobina(const QString &configurado, const QByteArray &dados)
{
    // A refused setting throws here, before any writer runs.
    const DestinoBobina d = ResolverDestinoBobina(configurado);
    switch (d.tipo) {
    case DestinoBobina::Tipo::Dispositivo:
        escreverDispositivo(d, dados);
        break;
    case DestinoBobina::Tipo::Cups:
        imprimirCups(d, dados);
        break;
    case DestinoBobina::Tipo::Arquivo:
        gravarArquivo(d, dados);
        break;
    }
}

QStringList CabecalhoBobina(TdmA &dm, QTime hora)
{
    // Unlike the receipt, the heading keeps all its lines even when configuration fields are
    // empty, so the line count never varies.
    const ConfiguracaoRecibo c(dm);
    return {
        dm.config.NomeBanca,
        c["ENDERECO"] + QStringLiteral(", ") + c["NUMERO"],
        c["BAIRRO"],
        c["CIDADE"] + QStringLiteral(" - ") + c["UF"] + u' ' + fmt::aplicarMascara(fmt::MascaraCEP, c["CEP"]),
        QStringList{fone(c["FONE1"]), fone(c["FONE2"]), fone(c["FONE3"])}.join(QString(6, u' ')),
        fmt::documento(c["CNPJ"]),
        c["SITE"],
        c["EMAIL"],
        fmt::data(dm.sessao.Data) + u' ' + fmt::hora(hora) + CompletarEsquerda(dm.sessao.Usuario, 29),
        Regua,
    };
}

QStringList ReciboBobina(TdmA &dm, const Venda &venda, const QDateTime &agora)
{
    const ConfiguracaoRecibo c(dm);
    const bool fiado = venda.historico == Venda::Fiado;
    const RecordSet &rs = venda.linhas();
    QStringList l;
    const auto seHouver = [&l](const QString &texto) {
        if (!texto.isEmpty()) {
            l << texto;
        }
    };

    l << dm.config.NomeBanca;
    // The address and city lines are left out when their first field is empty, even if the number
    // or state is filled.
    if (!c["ENDERECO"].isEmpty()) {
        l << c["ENDERECO"] + QStringLiteral(", ") + c["NUMERO"];
    }
    if (!c["CIDADE"].isEmpty()) {
        l << c["CIDADE"] + u' ' + c["UF"];
    }
    seHouver(fmt::documento(c["CNPJ"]));
    for (const char *f : {"FONE1", "FONE2", "FONE3"}) {
        if (!c[f].isEmpty()) {
            l << fone(c[f]);
        }
    }
    seHouver(c["EMAIL"]);
    seHouver(c["SITE"]);
    l << Regua;
    // "Comprovante Venda" takes 17 characters and the width passed is 31, together Largura.
    l << QStringLiteral("Comprovante Venda") + CompletarEsquerda(fmt::dataHora(agora), 31);
    l << QStringLiteral("Qtd   Código Edição Produto        Preço   Total");
    l << Regua;

    // Column indexes are looked up once, before the loop, and each row is then read by index.
    const auto indice = [&rs](const char *campo) { return rs.fieldByName(QString::fromLatin1(campo)).index(); };
    const int quantidade = indice("QUANTIDADE");
    const int codigo = indice("EDICAO_CODIGO");
    const int capa = indice("EDICAO_CAPA");
    const int produto = indice("PRODUTO_NOME");
    const int preco = indice("PRECO");
    for (int i = 0; i < rs.recordCount(); ++i) {
        const int q = rs.valueAt(i, quantidade).toInt();
        const Currency p = rs.valueAt(i, preco).value<Currency>();
        using C = ColunaBobina;
        // The empty 1-wide text column is a spacer. The product, 12 wide, is the widest text, so
        // LinhaBobina cuts it first. The widths 3+10+6+1+12+8+8 add up to 48.
        l << LinhaBobina({C::Numero(QString::number(q), 3), C::Numero(rs.valueAt(i, codigo).toString(), 10),
                          C::Numero(rs.valueAt(i, capa).toString(), 6), C::Texto(QString(), 1),
                          C::Texto(rs.valueAt(i, produto).toString().left(12), 12), C::Numero(fmt::numero(u"#0.00", p), 8),
                          C::Numero(fmt::numero(u"#0.00", p * q), 8)});
    }
    l << Regua;

    const Currency zero;
    // The total line appears only for a positive amount.
    if (venda.conta() > zero) {
        l << QStringLiteral("Total") + CompletarEsquerda(fmt::numero(u",##0", venda.quantidade()), 14)
                 + CompletarEsquerda(fmt::moeda(venda.conta()), 29);
    }
    if (venda.total > zero && !fiado) {
        // historico counts from 1 and the list from 0. An out-of-range value gives an empty label,
        // since QList::value returns a default value there.
        const QString tipo = Venda::Historicos().value(venda.historico - 1);
        // The amount gets what the label leaves of 48; for example, an 8-letter label leaves 40.
        l << tipo + CompletarEsquerda(fmt::moeda(venda.total), Largura - int(tipo.size()));
    }
    // Change is shown only for a sale that is not Fiado and has lines.
    if (venda.troco() > zero && !fiado && !rs.isEmpty()) {
        l << QStringLiteral("Troco") + CompletarEsquerda(fmt::moeda(venda.troco()), 43);
    }
    l << Regua;
    l << venda.cliente.nome;
    seHouver(fmt::documento(venda.cliente.cnpj));
    if (fiado) {
        l << Regua << QStringLiteral("Reconheco e pagarei a importancia acima:") << QStringLiteral("Assinatura:");
    }
    l << Regua;
    for (const char *m : {"MENSAGEM1", "MENSAGEM2", "MENSAGEM3", "MENSAGEM4"}) {
        seHouver(c[m]);
    }
    l << Regua;
    return l;
}

void ImprimirReciboBobina(TdmA &dm, const Venda &venda, const QString &destino)
{
    // The receipt takes the current date and time through ReciboBobina's default argument.
    EnviarBobina(destino, ImpressaoBobina(ReciboBobina(dm, venda)));
}

QString ImpressoraBobina()
{
    // Reading and saving use the same settings scope and key, so a saved destination is what the
    // next read returns.
    return QSettings(QStringLiteral("Velto"), QStringLiteral("Velto")).value(QStringLiteral("Impressora/Bobina")).toString();
}

void SalvarImpressoraBobina(const QString &destino)
{
    QSettings(QStringLiteral("Velto"), QStringLiteral("Velto")).setValue(QStringLiteral("Impressora/Bobina"), destino);
}

QStringList MensagensImpressao(TdmA &dm)
{
    const auto rs = dm.Pesquisar(
        QStringLiteral("SELECT MENSAGEM1, MENSAGEM2, MENSAGEM3, MENSAGEM4 FROM CONFIGURAR WHERE ID = 1"));
    QStringList m;
    for (int i = 0; i < 4; ++i) {
        // Always four entries; the columns are read by position, in the order the query lists
        // them.
        m << (rs->isEmpty() ? QString() : rs->field(i).asString());
    }
    return m;
}

void RodapeBobina(QStringList &linhas, const QStringList &mensagens, bool mensagem, bool recibo)
{
    if (mensagem) {
        for (const QString &m : mensagens) {
            if (!m.isEmpty()) {
                linhas << m;
            }
        }
        // The rule follows the messages even when every one of them is empty.
        linhas << Regua;
    }
    if (recibo) {
        linhas << QStringLiteral("Recibo") << QStringLiteral("Valor ____________________")
               << QStringLiteral("Data __/__/____ Assinatura _____________________") << Regua;
    }
}
