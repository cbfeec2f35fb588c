// A user with few rights working the server directly (isql, any client):
// what he can do to the shop's keys, movements and SMTP password, and that
// the program still does everything his permissions allow.

#include "TestDb.h"

#include "base/Erro.h"
#include "data/Configuracao.h"
#include "data/Funcoes.h"
#include "data/ModuloDados.h"
#include "data/Permissoes.h"
#include "data/Venda.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Services.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <memory>

namespace {

const QString kCaixa = QStringLiteral("VTD_CAIXA");
const QString kSenha = QStringLiteral("Segredo7");

db::Services servicos()
{
    return db::Services(testdb::server(), QStringLiteral("SYSDBA"), testdb::password());
}

using testdb::apagarUsuario;

} // namespace

class TstDireitos : public testdb::Banco
{
    Q_OBJECT

    int escalar(const QString &sql) { return m_dm.Conexao().scalar(sql).toInt(); }
    void executar(const QString &sql)
    {
        m_dm.Conexao().execute(sql);
        m_dm.Conexao().commit();
    }

    db::ConnectionParams caixa() const
    {
        db::ConnectionParams p = m_params;
        p.user = kCaixa;
        p.password = kSenha;
        return p;
    }

    // Runs `sql` as the clerk: "" when it ran, else the server's refusal.
    QString comoCaixa(const QString &sql)
    {
        db::Connection c;
        c.open(caixa());
        try {
            if (sql.startsWith(QLatin1String("SELECT"))) {
                c.query(sql); // fetched: a procedure runs as its rows are fetched
            } else {
                c.execute(sql);
            }
            c.commit();
            return QString();
        } catch (const Erro &e) {
            return e.message();
        }
    }

    QString senhaDoCaixa()
    {
        db::Connection c;
        c.open(caixa());
        return c.scalar(QStringLiteral("SELECT SENHA FROM SENHA_SMTP")).toString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(criarBanco(QStringLiteral("tst_direitos")));
        apagarUsuario(kCaixa);
        servicos().addUser({kCaixa, {}, {}, {}, false}, kSenha);
        executar(QStringLiteral("INSERT INTO VENDEDOR (NOME) VALUES ('%1')").arg(kCaixa));
        executar(QStringLiteral("INSERT INTO FORNECEDOR (NOME) VALUES ('Distribuidora')"));
        executar(QStringLiteral("INSERT INTO PRODUTO (CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, "
                                "GRUPO_ID) SELECT 901, 'Revista', MAX(ID), 1, 1, 1, 1 FROM FORNECEDOR"));
        executar(QStringLiteral("INSERT INTO EDICAO (PRODUTO_ID, EDICAO_CAPA, PRECO, LANCAMENTO, RECOLHIMENTO, REMESSA) "
                                "SELECT ID, '1', 5, CURRENT_DATE, CURRENT_DATE, 50 FROM PRODUTO WHERE CODIGO = 901"));
        executar(QStringLiteral("INSERT INTO CLIENTE (CODIGO, NOME, UF, IE, ATIVO, NASCIMENTO, CADASTRO, PAGAMENTO, "
                                "LIMITE, SALDO) VALUES (25, 'Cliente Bom', 'SP', 'ISENTO', 'S', CURRENT_DATE, "
                                "CURRENT_DATE, CURRENT_DATE, 100, 0)"));
        // The clerk's rights, as the permission window gives them: the
        // counter sale and the movements window.
        permissao::Arvore a;
        a.construir(m_dm.Conexao());
        for (const QStringList &pacote :
             {QStringList{QStringLiteral("Necessária")}, QStringList{QStringLiteral("Cadastro"), QStringLiteral("Venda")},
              QStringList{QStringLiteral("Cadastro"), QStringLiteral("Movimento")}}) {
            QVERIFY(a.aplicarPacote(pacote));
        }
        permissao::Permissoes p(m_dm);
        p.inserirPermissao(kCaixa, QString());
        p.aplicar(a, kCaixa);
    }

    void cleanupTestCase()
    {
        apagarUsuario(kCaixa);
        apagarBanco();
    }

    // No user moves a key sequence by hand (one moved back makes every new
    // row of its table collide); the program still draws every key the
    // clerk needs, and the saved queries still number their rows.
    void sequencias()
    {
        QVERIFY(comoCaixa(QStringLiteral("SELECT GEN_ID(SEQ_MOVIMENTO, -1000) FROM RDB$DATABASE"))
                    .contains(QLatin1String("no permission for USAGE")));
        QVERIFY(comoCaixa(QStringLiteral("SELECT NEXT VALUE FOR SEQ_CLIENTE FROM RDB$DATABASE"))
                    .contains(QLatin1String("no permission for USAGE")));
        // Keys are drawn forward only, a few at a time: a sequence pushed to
        // the end of the keys' range would refuse every new row as surely.
        QCOMPARE(comoCaixa(QStringLiteral("SELECT ID FROM PROXIMO_ID('SEQ_MOVIMENTO', 2000000000)")),
                 QStringLiteral("Quantidade de chaves inválida: 2000000000."));
        QCOMPARE(comoCaixa(QStringLiteral("SELECT ID FROM PROXIMO_ID('SEQ_MOVIMENTO', -1000)")),
                 QStringLiteral("Quantidade de chaves inválida: -1000."));
        QCOMPARE(comoCaixa(QStringLiteral("SELECT ID FROM PROXIMO_ID('RDB$BACKUP_HISTORY')")),
                 QStringLiteral("Sequência desconhecida: RDB$BACKUP_HISTORY."));
        QCOMPARE(comoCaixa(QStringLiteral("EXECUTE PROCEDURE REINICIAR_POSICAO")), QString());
        QCOMPARE(comoCaixa(QStringLiteral("SELECT GEN_ID(SEQ_POSICAO, 1) FROM RDB$DATABASE")), QString());

        TdmA dm;
        QVERIFY(testdb::iniciar(dm, m_respostas, caixa(), kCaixa, kSenha));
        QVERIFY(dm.sessao.VersaoBancoDados >= 5);
        // A movement keyed in the movements window: its key drawn by the
        // program.
        RecordSet &rs = *dm.cdsMovimento;
        rs.close();
        rs.commandText = rs.baseSql + QStringLiteral("WHERE 1 = 2");
        rs.open();
        rs.append();
        rs.fieldByName(QStringLiteral("HISTORICO_CODIGO")).setText(QStringLiteral("1"));
        rs.fieldByName(QStringLiteral("CLIENTE_CODIGO")).setText(QStringLiteral("1"));
        rs.fieldByName(QStringLiteral("VALOR")).setText(QStringLiteral("3,00"));
        rs.post();
        QCOMPARE(rs.applyUpdates(0), 0);
        QVERIFY(rs.fieldByName(QStringLiteral("ID")).asInteger() > 0);
        // The window says it before the server would.
        rs.append();
        rs.fieldByName(QStringLiteral("HISTORICO_CODIGO")).setText(QStringLiteral("1"));
        rs.fieldByName(QStringLiteral("QUANTIDADE")).setText(QStringLiteral("0"));
        QString recusa;
        try {
            rs.post();
        } catch (const Erro &e) {
            recusa = e.message();
        }
        QCOMPARE(recusa, QStringLiteral("A quantidade deve ser 1 ou mais."));
        rs.cancel();
        // A counter sale on the customer's account: his row is locked
        // for the limit check by a right the clerk does not hold himself.
        Venda v(dm);
        v.clientePorCodigo(QStringLiteral("25"));
        RecordSet &linhas = v.linhas();
        linhas.append();
        linhas.fieldByName(QStringLiteral("EDICAO_CODIGO"))
            .setText(QString::number(escalar(QStringLiteral("SELECT MAX(CODIGO) FROM EDICAO"))));
        linhas.post();
        v.historico = Venda::Fiado;
        QCOMPARE(v.aplicar(&m_respostas), Venda::Resultado::Aplicada);
        QCOMPARE(escalar(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTO M JOIN VENDEDOR V ON V.ID = M.VENDEDOR_ID "
                                        "WHERE V.NOME = '%1'")
                             .arg(kCaixa)),
                 2);
        QCOMPARE(escalar(QStringLiteral("SELECT CAST(SALDO AS INTEGER) FROM CLIENTE WHERE CODIGO = 25")), -5);
    }

    // Whatever client he uses, a user other than the administrator inserts
    // movements only with his own seller and a quantity of 1 or more, and
    // changes none; the server says why in Portuguese. The administrator
    // still does all of it.
    void movimentos_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("recusa");
        const QString inserir = QStringLiteral("INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, HISTORICO_ID, QUANTIDADE, "
                                               "VALOR) SELECT ID, 1, 1, %1, 2 FROM VENDEDOR WHERE NOME = '%2'");
        QTest::newRow("outro vendedor") << inserir.arg(1).arg(QStringLiteral("SYSDBA"))
                                        << QStringLiteral("O movimento só pode ser gravado com o vendedor do usuário "
                                                          "VTD_CAIXA.");
        QTest::newRow("quantidade zero") << inserir.arg(0).arg(kCaixa) << QStringLiteral("A quantidade deve ser 1 ou mais.");
        QTest::newRow("quantidade negativa")
            << inserir.arg(-4).arg(kCaixa) << QStringLiteral("A quantidade deve ser 1 ou mais.");
        QTest::newRow("alterar gravado") << QStringLiteral("UPDATE MOVIMENTO SET VALOR = 0")
                                         << QStringLiteral("Movimento gravado não pode ser alterado.");
        QTest::newRow("o seu") << inserir.arg(2).arg(kCaixa) << QString();
    }
    void movimentos()
    {
        QFETCH(QString, sql);
        QFETCH(QString, recusa);
        // Even with the right to update the table, which the permission
        // window can give.
        executar(QStringLiteral("GRANT UPDATE ON MOVIMENTO TO %1").arg(kCaixa));
        if (escalar(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTO")) == 0) {
            executar(QStringLiteral("INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, HISTORICO_ID, QUANTIDADE, VALOR) "
                                    "VALUES (1, 1, 1, 1, 2)"));
        }
        const auto estado = [this] {
            return m_dm.Conexao().scalar(QStringLiteral("SELECT COUNT(*) || '/' || SUM(VALOR) FROM MOVIMENTO")).toString();
        };
        const QString antes = estado();
        QCOMPARE(comoCaixa(sql), recusa);
        if (!recusa.isEmpty()) {
            QCOMPARE(estado(), antes);
            executar(sql); // the administrator
        }
        executar(QStringLiteral("REVOKE UPDATE ON MOVIMENTO FROM %1").arg(kCaixa));
    }

    // The SMTP password is not in CONFIGURAR, which every user reads: the
    // administrator and the users allowed to send e-mail get it, the others
    // nothing; only who may change the configuration stores it.
    void senhaSmtp()
    {
        SalvarConfiguracao(m_dm, {{ColunaConfiguracao::Senha, QStringLiteral("segredo")}});
        QVERIFY(m_dm.Conexao().scalar(QStringLiteral("SELECT SENHA FROM CONFIGURAR WHERE ID = 1")).isNull());
        QCOMPARE(DecodificarSenha(m_dm.Conexao().scalar(QStringLiteral("SELECT SENHA FROM CONFIGURAR_SMTP")).toString()),
                 QStringLiteral("segredo"));
        m_dm.config.ServidorSMTPSenha.clear();
        m_dm.CarregarConfiguracao();
        QCOMPARE(m_dm.config.ServidorSMTPSenha, QStringLiteral("segredo"));
        QVERIFY(comoCaixa(QStringLiteral("SELECT SENHA FROM CONFIGURAR_SMTP")).contains(QLatin1String("no permission")));

        const QString codificada = CodificarSenha(QStringLiteral("segredo"));
        const auto permite = [this](std::initializer_list<int> chaves) {
            QString p(1000, u'N');
            for (int k : chaves) {
                p[k - 1] = u'S';
            }
            executar(QStringLiteral("UPDATE PERMISSAO SET PERMITE = '%1' WHERE USUARIO = '%2'").arg(p, kCaixa));
        };
        permite({});
        QCOMPARE(senhaDoCaixa(), QString());
        permite({500, 510, 518}); // the customers' "Enviar Email"
        QCOMPARE(senhaDoCaixa(), codificada);
        permite({500, 518}); // its window denied
        QCOMPARE(senhaDoCaixa(), QString());
        permite({900, 920}); // "Suporte"
        QCOMPARE(senhaDoCaixa(), codificada);
        executar(QStringLiteral("DELETE FROM PERMISSAO WHERE USUARIO = '%1'").arg(kCaixa)); // denied nothing
        QCOMPARE(senhaDoCaixa(), codificada);
        QCOMPARE(comoCaixa(QStringLiteral("EXECUTE PROCEDURE GRAVAR_SENHA_SMTP('outra')")),
                 QStringLiteral("Sem permissão para alterar a configuração do sistema."));

        // The keys the database names are the program's ways of sending
        // e-mail: every window's "Enviar Email" and the support message.
        QSet<QPair<int, int>> caminhos;
        for (const funcoes::Janela &j : funcoes::janelas()) {
            for (const funcoes::Acao &a : j.acoes) {
                if (a.acao && QLatin1String(a.acao) == QLatin1String("aEnviarEmail")) {
                    caminhos.insert({j.chave, a.chave});
                }
            }
        }
        QCOMPARE(caminhos, (QSet<QPair<int, int>>{{510, 518}, {530, 538}, {550, 558}, {750, 757}}));
        const funcoes::Entrada *suporte = funcoes::entrada(u"aSuporte");
        QVERIFY(suporte);
        QCOMPARE(suporte->chave, 920);
        QCOMPARE(funcoes::entrada(QString::fromLatin1(suporte->menu))->chave, 900);
    }
};

QTEST_GUILESS_MAIN(TstDireitos)
#include "tst_direitos.moc"
