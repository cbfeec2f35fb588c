/*
 * Tests the data module's record sets and their providers against a freshly created database:
 * field rules and defaults, translated server refusals, all-or-nothing saves, re-reading rows,
 * reopening with changed columns, redrawing a colliding code and retrying lock conflicts. Each
 * slot opens a record set of the shared module, appends, edits or removes rows, posts them to the
 * cache and calls applyUpdates, then checks both the cached fields and what direct queries on the
 * module's connection return. initTestCase must run first, since it creates the database and
 * starts the module, and cleanupTestCase drops the database at the end. All slots share that
 * database and module, so rows left by one slot are seen by later ones, and several slots put back
 * the hooks, labels or statements they change.
 */
#include "TestDb.h"

#include "data/ModuloDados.h"
#include "dataset/Provider.h"
#include "base/Prompt.h"
#include "base/Ui.h"
#include "db/DbError.h"
#include "db/Services.h"

#include <QElapsedTimer>
#include <QTest>

namespace {

// Runs f and returns the message of the Erro it throws, or an empty string if f returns normally;
// tests compare against QString() to check that a call succeeded. Exceptions of any other type are
// not caught and leave erroDe.
QString erroDe(const std::function<void()> &f)
{
    try {
        f();
    } catch (const Erro &e) {
        return e.message();
    }
    return QString();
}

} // namespace

// The data module's record sets against the real server: rules, apply and re-read.
class TstProvider : public QObject
{
    Q_OBJECT

    db::ConnectionParams m_params;
    // The data module under test, shared by every slot; its record sets and providers keep their
    // state from one slot to the next.
    TdmA m_dm;
    // Collects the message-box texts the module shows, wired up by testdb::iniciar; services()
    // clears vistas before checking what Contar showed.
    testdb::Respostas m_caixas;

    // Returns a reference to the named field, so a test can keep it across calls while the record
    // set keeps that field.
    Field &f(RecordSet *rs, const char *nome) { return rs->fieldByName(QString::fromLatin1(nome)); }

    // Saves one supplier with only a name through cdsFornecedor itself, so its defaults and rules
    // apply, and returns the key the server gave it.
    int novoFornecedor(const QString &nome)
    {
        RecordSet *rs = m_dm.cdsFornecedor;
        rs->open();
        rs->append();
        f(rs, "NOME").setText(nome);
        rs->post();
        rs->applyUpdates(0);
        // Read after applyUpdates because the re-read after the save put the server's key into the
        // cached row.
        return f(rs, "ID").asInteger();
    }

    // Inserts a product and one edition of it straight through the connection, skipping the
    // record-set rules, and returns the edition's key. The product takes the lowest supplier key
    // and catalogue keys 1; the edition starts with VENDA 0, which the lock-conflict tests then
    // count up. Both the product and the edition are found back by title with MAX(ID), so reusing
    // a title picks the newest row.
    int novaEdicao(const QString &titulo)
    {
        m_dm.Conexao().execute(
            QStringLiteral("INSERT INTO PRODUTO (NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID) "
                           "SELECT :T, MIN(ID), 1, 1, 1, 1 FROM FORNECEDOR"),
            {{"T", titulo}});
        m_dm.Conexao().execute(
            QStringLiteral(
                "INSERT INTO EDICAO (TITULO_CAPA, PRODUTO_ID, EDICAO_CAPA, PRECO, LANCAMENTO, RECOLHIMENTO, TIPO_RECOLHIMENTO, "
                "REMESSA, ENCALHE, VENDA, PAGO) SELECT :T, MAX(ID), '1', 10, CURRENT_DATE, CURRENT_DATE, 'T', 10, 0, 0, 0 "
                "FROM PRODUTO WHERE NOME = :T"),
            {{"T", titulo}});
        return m_dm.Conexao()
            .scalar(QStringLiteral("SELECT MAX(ID) FROM EDICAO WHERE TITULO_CAPA = :T"), {{"T", titulo}})
            .toInt();
    }

    // One copy sold over the counter, cached in the record set.
    void venda(RecordSet *rs, int edicao)
    {
        // Only posts to the cache; nothing reaches the server until applyUpdates.
        rs->append();
        f(rs, "VENDEDOR_ID").setValue(1);
        f(rs, "CLIENTE_ID").setValue(1);
        f(rs, "EDICAO_ID").setValue(edicao);
        f(rs, "HISTORICO_ID").setValue(1);
        f(rs, "QUANTIDADE").setValue(1);
        f(rs, "VALOR").setValue(QVariant::fromValue(Currency::fromInt(10)));
        rs->post();
    }

    // The other counter's sale of the same edition, inside its open transaction.
    static void venderNaOutra(db::Connection &outra, int edicao)
    {
        // Runs inside outra's open transaction, so whatever the movement's triggers write on the
        // edition stays locked until outra commits or rolls back.
        outra.execute(QStringLiteral("INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, "
                                     "VALOR) VALUES (1, 1, :E, 1, 1, 10)"),
                      {{"E", edicao}});
    }

private slots:
    void initTestCase()
    {
        // Creates the database named after this test and starts the module on it; if the start
        // fails, no slot runs.
        m_params = testdb::createDatabase(QStringLiteral("tst_provider"));
        QVERIFY(testdb::iniciar(m_dm, m_caixas, m_params));
    }

    // Drops the database through the module's own connection.
    void cleanupTestCase() { m_dm.Conexao().dropDatabase(); }

    // Opening with the statement the record set starts with gives no rows, yet every field must be
    // built and marked by the rules; the field count threshold of 10 and the objectName in the
    // failure text show which record set fell short.
    void emptyStatementGivesEveryField()
    {
        for (RecordSet *rs : {m_dm.cdsEdicao, m_dm.cdsNotaItem, m_dm.cdsCEItem, m_dm.cdsMovimento, m_dm.cdsProduto}) {
            rs->open();
            QVERIFY(rs->active());
            QVERIFY(rs->isEmpty());
            QVERIFY2(rs->fieldCount() > 10, qPrintable(rs->objectName()));
            rs->close();
        }
        Field &nome = f(m_dm.cdsEdicao, "PRODUTO_NOME");
        // PRODUTO_NOME is shown on the edition but not written back by the save.
        QVERIFY(!nome.written);
        QCOMPARE(nome.displayLabel, QStringLiteral("Produto Nome"));
        QVERIFY(f(m_dm.cdsEdicao, "ID").key);
        QVERIFY(f(m_dm.cdsEdicao, "ESTOQUE").calculated);
        QVERIFY(f(m_dm.cdsNotaItem, "EDICAO_ID").written);
        QCOMPARE(f(m_dm.cdsCEItem, "FORNECEDOR_NOME").displayLabel, QStringLiteral("Fernecedor Nome"));
        QVERIFY(f(m_dm.cdsFornecedor, "NOME").required);
        QVERIFY(!f(m_dm.cdsFornecedor, "CODIGO").required);
    }

    // Checks the defaults set on append, then the refusal of a missing name, then a save and an
    // edit of the same row.
    void newSupplierDefaultsAndRequiredName()
    {
        RecordSet *rs = m_dm.cdsFornecedor;
        rs->open();
        rs->append();
        QCOMPARE(f(rs, "UF").asString(), QStringLiteral("SP"));
        QCOMPARE(f(rs, "IE").asString(), QStringLiteral("ISENTO"));
        QCOMPARE(f(rs, "ATIVO").asString(), QStringLiteral("S"));
        QCOMPARE(f(rs, "TIPO_ARQUIVO").asString(), QStringLiteral("Lumentra"));
        QCOMPARE(f(rs, "DESCONTO").asCurrency(), Currency());
        QCOMPARE(f(rs, "CADASTRO").asDate(), QDate::currentDate());
        QCOMPARE(f(rs, "PAGAMENTO").asDate(), QDate::currentDate());

        int focused = -1;
        connect(rs, &RecordSet::focusRequested, this, [&](int field) { focused = field; });
        // post throws with the field's label and emits focusRequested with its index; the signal
        // has already arrived by the time erroDe returns.
        QCOMPARE(erroDe([&] { rs->post(); }), QStringLiteral("O campo 'Nome' deve ter um valor"));
        QCOMPARE(focused, f(rs, "NOME").index());
        QVERIFY(!f(rs, "ID").isNull()); // drawn before the check
        // The refused post leaves the row in insert state, so the user can type the name and post
        // again.
        QCOMPARE(rs->state(), DataState::Insert);

        f(rs, "NOME").setText(QStringLiteral("Distribuidora Ação"));
        rs->post();
        // A save without errors returns 0 and empties the change log.
        QCOMPARE(rs->applyUpdates(0), 0);
        QCOMPARE(rs->changeCount(), 0);
        // Re-read: the server filled the code.
        QVERIFY(f(rs, "CODIGO").asInteger() > 0);
        const int id = f(rs, "ID").asInteger();

        // Edits the row just re-read; its key is unchanged, so the update goes to the same server
        // row, as the direct query below checks.
        rs->edit();
        f(rs, "CONTATO").setText(QStringLiteral("Zé"));
        rs->post();
        rs->applyUpdates(0);
        QCOMPARE(f(rs, "ID").asInteger(), id);
        QCOMPARE(
            m_dm.Conexao().scalar(QStringLiteral("SELECT CONTATO FROM FORNECEDOR WHERE ID = :ID"), {{"ID", id}}).toString(),
            QStringLiteral("Zé"));
        rs->close();
    }

    // A required key that a look-up fills is never typed: the message names
    // the look-up the user types into, and that field's control is asked to
    // take the focus. Other required fields keep their own label.
    void requiredLookUpNamesWhatTheUserTypes_data()
    {
        // registro names the module's record set; valores are filled before the post;
        // rotuloDaJanela, when not empty, replaces the focused field's label; campo is the label
        // expected in the message and foco the field expected to be asked for focus.
        QTest::addColumn<QString>("registro");
        QTest::addColumn<QVariantMap>("valores");
        QTest::addColumn<QString>("rotuloDaJanela"); // given to the focused field by a window
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("foco");
        const QVariantMap catalogos{
            {"NOME", "Revista"}, {"EDITORA_ID", 1}, {"AUTOR_ID", 1}, {"ASSUNTO_ID", 1}, {"GRUPO_ID", 1}};
        // Without the publisher key but with the supplier key, the publisher becomes the missing
        // look-up; with catalogos as it stands only FORNECEDOR_ID is missing, so the supplier is
        // reported.
        QVariantMap semEditora = catalogos;
        semEditora.remove(QStringLiteral("EDITORA_ID"));
        semEditora.insert(QStringLiteral("FORNECEDOR_ID"), 1);
        QTest::newRow("product without supplier") << "cdsProduto" << catalogos << ""
                                                  << "Fornecedor"
                                                  << "FORNECEDOR_CODIGO";
        QTest::newRow("product without publisher") << "cdsProduto" << semEditora << ""
                                                   << "Editora"
                                                   << "EDITORA_CODIGO";
        QTest::newRow("edition without product") << "cdsEdicao" << QVariantMap{{"EDICAO_CAPA", "12"}} << ""
                                                 << "Produto"
                                                 << "PRODUTO_CODIGO";
        QTest::newRow("order without customer") << "cdsEncomenda" << QVariantMap{{"PRODUTO_ID", 1}} << ""
                                                << "Cliente"
                                                << "CLIENTE_CODIGO";
        QTest::newRow("movement without kind") << "cdsMovimento" << QVariantMap{{"VENDEDOR_ID", 1}} << ""
                                               << "Histórico"
                                               << "HISTORICO_CODIGO";
        // The label a window gave the look-up field is the one the message uses.
        QTest::newRow("look-up labelled by a window") << "cdsEncomenda" << QVariantMap{{"PRODUTO_ID", 1}} << "Freguês"
                                                      << "Freguês"
                                                      << "CLIENTE_CODIGO";
        // Subjects have no look-up for NOME, so the plain field is named and focused.
        QTest::newRow("a plain required field") << "cdsAssunto" << QVariantMap{} << ""
                                                << "Nome"
                                                << "NOME";
    }
    void requiredLookUpNamesWhatTheUserTypes()
    {
        QFETCH(QString, registro);
        QFETCH(QVariantMap, valores);
        QFETCH(QString, rotuloDaJanela);
        QFETCH(QString, campo);
        QFETCH(QString, foco);
        RecordSet &rs = m_dm.registro(registro);
        Field &focado = rs.fieldByName(foco);
        // The record set belongs to the shared module, so its label is kept to be put back below.
        const QString rotulo = focado.displayLabel;
        if (!rotuloDaJanela.isEmpty()) {
            focado.displayLabel = rotuloDaJanela;
        }
        rs.open();
        rs.append();
        for (auto it = valores.cbegin(); it != valores.cend(); ++it) {
            rs.fieldByName(it.key()).setValue(it.value());
        }
        int pedido = -1;
        // The connection is kept so it can be cut before the lambda's captured locals go out of
        // scope.
        const auto conexao = connect(&rs, &RecordSet::focusRequested, this, [&](int field) { pedido = field; });
        const QString erro = erroDe([&] { rs.post(); });
        disconnect(conexao);
        // Label, cancel and close come before the comparisons, since a failing QCOMPARE returns at
        // once and would leave the shared record set in insert state with the window's label.
        focado.displayLabel = rotulo;
        rs.cancel();
        rs.close();
        QCOMPARE(erro, QStringLiteral("O campo '%1' deve ter um valor").arg(campo));
        QCOMPARE(pedido, focado.index());
    }

    void fieldTextRules_data()
    {
        // antes is stored before typing, empty meaning null; digitado is typed; guardado is the
        // stored string and mostrado the displayed text afterwards; erro is the expected message,
        // empty for none.
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("antes");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("guardado");
        QTest::addColumn<QString>("mostrado");
        QTest::addColumn<QString>("erro");
        // A yes/no field upper-cases s; any other letter is ignored and the previous value stays.
        QTest::newRow("yes/no lower s") << "ATIVO"
                                        << "N"
                                        << "s"
                                        << "S"
                                        << "S"
                                        << "";
        QTest::newRow("yes/no other letter ignored") << "ATIVO"
                                                     << "S"
                                                     << "x"
                                                     << "S"
                                                     << "S"
                                                     << "";
        // Eleven digits are a CPF and fourteen a CNPJ; both are stored without the mask and shown
        // with it.
        QTest::newRow("CPF with dots") << "CNPJ"
                                       << ""
                                       << "111.444.777-35"
                                       << "11144477735"
                                       << "111.444.777-35"
                                       << "";
        QTest::newRow("CNPJ with mask") << "CNPJ"
                                        << ""
                                        << "11.222.333/0001-81"
                                        << "11222333000181"
                                        << "11.222.333/0001-81"
                                        << "";
        // A wrong check digit is refused and the previous value stays, still shown with its mask.
        QTest::newRow("wrong CPF") << "CNPJ"
                                   << "11144477735"
                                   << "11144477734"
                                   << "11144477735"
                                   << "111.444.777-35"
                                   << "CPF inválido";
        QTest::newRow("wrong CNPJ") << "CNPJ"
                                    << ""
                                    << "11222333000180"
                                    << ""
                                    << ""
                                    << "CNPJ inválido";
        // Any count of digits other than 11 or 14 gets the length message and stores nothing.
        QTest::newRow("five digits") << "CNPJ"
                                     << ""
                                     << "12345"
                                     << ""
                                     << ""
                                     << "Digite 14 digitos para CNPJ ou 11 para CPF";
        // Empty text clears the stored number without an error.
        QTest::newRow("nothing clears") << "CNPJ"
                                        << "11144477735"
                                        << ""
                                        << ""
                                        << ""
                                        << "";
        QTest::newRow("file kind") << "TIPO_ARQUIVO"
                                   << "Lumentra"
                                   << "SIC"
                                   << "SIC"
                                   << "SIC"
                                   << "";
        // The file kind is taken only in its exact case; other text is ignored.
        QTest::newRow("file kind, wrong case ignored") << "TIPO_ARQUIVO"
                                                       << "Lumentra"
                                                       << "sic"
                                                       << "Lumentra"
                                                       << "Lumentra"
                                                       << "";
        // A stored value with a trailing blank matches no kind, so it shows empty while the stored
        // value stays; with empty digitado the test types nothing here.
        QTest::newRow("file kind stored with a blank shows empty") << "TIPO_ARQUIVO"
                                                                   << "SIC "
                                                                   << ""
                                                                   << "SIC "
                                                                   << ""
                                                                   << "";
    }
    void fieldTextRules()
    {
        QFETCH(QString, campo);
        QFETCH(QString, antes);
        QFETCH(QString, digitado);
        QFETCH(QString, guardado);
        QFETCH(QString, mostrado);
        QFETCH(QString, erro);
        RecordSet *rs = m_dm.cdsFornecedor;
        rs->open();
        rs->append();
        Field &field = rs->fieldByName(campo);
        // Empty antes becomes null, so the wrong-CNPJ row starts from nothing and the clearing row
        // starts from a value.
        field.setValue(antes.isEmpty() ? QVariant() : QVariant(antes));
        // Empty text is typed only for CNPJ, whose clearing is under test; for the other fields an
        // empty digitado just checks the stored value.
        if (!digitado.isEmpty() || campo == u"CNPJ") {
            QCOMPARE(erroDe([&] { field.setText(digitado); }), erro);
        }
        QCOMPARE(field.asString(), guardado);
        QCOMPARE(field.displayText(), mostrado);
        // Cancel drops the appended supplier, so no row of this table reaches the server.
        rs->cancel();
        rs->close();
    }

    void recallKindAndCreditDebit()
    {
        RecordSet *rs = m_dm.cdsEdicao;
        rs->open();
        rs->append();
        Field &tipo = f(rs, "TIPO_RECOLHIMENTO");
        QCOMPARE(tipo.displayText(), QStringLiteral("Total")); // the column default
        // A one-letter code is taken in either case, a full word only in its exact case; anything
        // else keeps the previous value. Traced: Parcial gives P, t gives T, P gives P, total is
        // ignored so P stays, T gives T.
        for (const auto &[typed, stored] : {std::pair{"Parcial", "P"}, {"t", "T"}, {"P", "P"}, {"total", "P"}, {"T", "T"}}) {
            tipo.setText(QString::fromLatin1(typed));
            QCOMPARE(tipo.asString(), QString::fromLatin1(stored));
        }
        // setValue skips the text rule; X matches no kind, so nothing is displayed.
        tipo.setValue(QStringLiteral("X"));
        QCOMPARE(tipo.displayText(), QString());
        rs->cancel();
        rs->close();

        RecordSet *h = m_dm.cdsHistorico;
        h->open();
        h->append();
        f(h, "CREDITO_DEBITO").setText(QStringLiteral("d"));
        QCOMPARE(f(h, "CREDITO_DEBITO").asString(), QStringLiteral("D"));
        // Any letter other than C or D is ignored and D stays.
        f(h, "CREDITO_DEBITO").setText(QStringLiteral("x"));
        QCOMPARE(f(h, "CREDITO_DEBITO").asString(), QStringLiteral("D"));
        h->cancel();
        h->close();
    }

    void refusedSavesAreTranslated()
    {
        // The product inserted next points at this supplier, so deleting the supplier breaks a
        // reference.
        const int id = novoFornecedor(QStringLiteral("Com produtos"));
        m_dm.Conexao().execute(
            QStringLiteral("INSERT INTO PRODUTO (NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID) "
                           "VALUES ('Revista X', :F, 1, 1, 1, 1)"),
            {{"F", id}});
        // A code unlike its key, as the user knows it.
        m_dm.Conexao().execute(QStringLiteral("UPDATE FORNECEDOR SET CODIGO = 70000 + ID WHERE ID = :F"), {{"F", id}});
        RecordSet *rs = m_dm.cdsFornecedor;
        // Narrows the record set to that one supplier; the statement and parameters are set back
        // at the end of the slot.
        rs->commandText = QStringLiteral("SELECT * FROM FORNECEDOR WHERE ID = :ID");
        rs->params = {{QStringLiteral("ID"), id}};
        rs->open();
        rs->remove();
        // The message starts with the Portuguese text for a broken reference and names the
        // supplier by its CODIGO, 70000 plus its key, not by the key.
        const QString erro = erroDe([&] { rs->applyUpdates(0); });
        // The supplier by the code the user knows it by, and what holds it.
        QCOMPARE(erro, QStringLiteral("Existe outra tabela fazendo referência a este registro.\n\n"
                                      "O fornecedor %1 tem produtos; troque o fornecedor deles ou exclua-os antes.")
                           .arg(70000 + id));
        QCOMPARE(rs->changeCount(), 1); // the refused change stays in the log
        // cancelUpdates drops the refused deletion, so the row is back in the cache.
        rs->cancelUpdates();
        QCOMPARE(rs->recordCount(), 1);

        // A code another row already has.
        const int codigo = m_dm.Conexao().scalar(QStringLiteral("SELECT MIN(CODIGO) FROM FORNECEDOR")).toInt();
        rs->append();
        f(rs, "NOME").setText(QStringLiteral("Repetido"));
        f(rs, "CODIGO").setValue(codigo);
        rs->post();
        // The translated sentence comes first, followed by the server's own text with the
        // constraint name.
        QVERIFY(erroDe([&] { rs->applyUpdates(0); })
                    .startsWith(QStringLiteral("Registro com este código já existe.\n\nviolation of PRIMARY or UNIQUE KEY "
                                               "constraint \"UK_FORNECEDOR_CODIGO\"")));
        rs->cancelUpdates();
        rs->close();
        // Leaves the shared record set with a statement that returns no rows.
        rs->commandText = QStringLiteral("SELECT * FROM FORNECEDOR WHERE 1 = 2");
        rs->params.clear();
    }

    // A user of the database lacking a right is told in Portuguese what he
    // may not do and on which table; the refused change stays pending and
    // nothing reaches the server.
    void refusedPrivilegesAreTranslated_data()
    {
        // tipo holds an UpdateKind as int for the data table; direito is a grant on FORNECEDOR
        // given on top of SELECT.
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("direito"); // besides reading
        QTest::addColumn<QString>("erro");
        QTest::newRow("insert") << int(UpdateKind::Insert) << ""
                                << "Sem permissão para inserir na tabela Fornecedor.";
        QTest::newRow("change") << int(UpdateKind::Modify) << ""
                                << "Sem permissão para alterar a tabela Fornecedor.";
        // With UPDATE granted only on CONTATO, changing NOME is reported by that field's label and
        // the table's.
        QTest::newRow("change of a column not granted") << int(UpdateKind::Modify) << "UPDATE (CONTATO)"
                                                        << "Sem permissão para alterar o campo Nome da tabela Fornecedor.";
        QTest::newRow("delete") << int(UpdateKind::Delete) << ""
                                << "Sem permissão para deletar da tabela Fornecedor.";
    }
    void refusedPrivilegesAreTranslated()
    {
        QFETCH(int, tipo);
        QFETCH(QString, direito);
        QFETCH(QString, erro);
        const QString usuario = QStringLiteral("VPROV_CONSULTA");
        const QString senha = QStringLiteral("consulta-1");
        // Manages users through the server's service connection as the administrator, with the
        // test password.
        db::Services servicos(testdb::server(), QStringLiteral("SYSDBA"), testdb::password());
        // Removes the user a run that stopped before its cleanup could have left; the error when
        // there is none is ignored.
        try {
            servicos.deleteUser(usuario);
        } catch (const db::DbError &) {
        }
        servicos.addUser({usuario, {}, {}, {}, false}, senha);
        // The destructor deletes the user however the slot ends, QCOMPARE and QVERIFY returns
        // included; its errors are swallowed so the destructor never throws.
        struct Remover {
            db::Services &s;
            QString u;
            ~Remover()
            {
                try {
                    s.deleteUser(u);
                } catch (const db::DbError &) {
                }
            }
        } remover{servicos, usuario};
        // He may read (the permission "Necessária" and the suppliers); nothing else.
        db::Connection &admin = m_dm.Conexao();
        // Inserts the VENDEDOR row with the user's name only once, so later rows of the data table
        // add no duplicate.
        if (admin.scalar(QStringLiteral("SELECT COUNT(*) FROM VENDEDOR WHERE NOME = :N"), {{"N", usuario}}).toInt() == 0) {
            admin.execute(QStringLiteral("INSERT INTO VENDEDOR (NOME, UF, ATIVO, NASCIMENTO, CADASTRO, PAGAMENTO, COMISSAO) "
                                         "VALUES (:N, 'SP', 'S', CURRENT_DATE, CURRENT_DATE, CURRENT_DATE, 0)"),
                          {{"N", usuario}});
        }
        // Revoking first keeps a grant from a previous data row, such as UPDATE (CONTATO), from
        // carrying over.
        admin.execute(QStringLiteral("REVOKE ALL ON FORNECEDOR FROM %1").arg(usuario));
        for (const char *t : {"VENDEDOR", "CONFIGURAR", "FORNECEDOR"}) {
            admin.execute(QStringLiteral("GRANT SELECT ON %1 TO %2").arg(QLatin1String(t), usuario));
        }
        if (!direito.isEmpty()) {
            admin.execute(QStringLiteral("GRANT %1 ON FORNECEDOR TO %2").arg(direito, usuario));
        }
        // Created by the administrator's module; its name starts with "Só " so contar counts it.
        const int existente = novoFornecedor(QStringLiteral("Só leitura"));
        // Counts the existing row and every name the refused insert or update would write; the
        // same count before and after shows nothing reached the server.
        const auto contar = [&] {
            return admin.scalar(QStringLiteral("SELECT COUNT(*) FROM FORNECEDOR WHERE NOME LIKE 'Só %'")).toInt();
        };
        const int antes = contar();

        // A second module logged in as the limited user, with its own message collector.
        TdmA dm;
        testdb::Respostas caixas;
        QVERIFY(testdb::iniciar(dm, caixas, m_params, usuario, senha));
        RecordSet &rs = *dm.cdsFornecedor;
        rs.commandText = rs.baseSql + QStringLiteral("WHERE ID = :ID");
        rs.params = {{QStringLiteral("ID"), existente}};
        rs.open();
        QString visto;
        switch (UpdateKind(tipo)) {
        case UpdateKind::Insert:
            rs.append();
            rs.fieldByName(QStringLiteral("NOME")).setText(QStringLiteral("Só nova"));
            rs.post();
            visto = erroDe([&] { rs.applyUpdates(0); });
            break;
        case UpdateKind::Modify:
            rs.edit();
            rs.fieldByName(QStringLiteral("NOME")).setText(QStringLiteral("Só mudada"));
            rs.post();
            visto = erroDe([&] { rs.applyUpdates(0); });
            break;
        case UpdateKind::Delete:
            rs.remove();
            visto = erroDe([&] { rs.applyUpdates(0); });
            break;
        }
        // Read before cancelUpdates, which empties the log.
        const int pendentes = rs.changeCount();
        rs.cancelUpdates();
        rs.close();
        QCOMPARE(visto, erro);
        QCOMPARE(pendentes, 1);
        QCOMPARE(contar(), antes);
        QCOMPARE(admin.scalar(QStringLiteral("SELECT NOME FROM FORNECEDOR WHERE ID = :ID"), {{"ID", existente}}).toString(),
                 QStringLiteral("Só leitura"));
    }

    // A save hook writes other tables (the note items write notes, products
    // and editions): whatever else the server refuses there reaches the
    // user with Portuguese words first.
    void otherRefusalsOfTheServerAreIntroducedInPortuguese()
    {
        // The hook inserts a group without a name, which the server refuses on a column of another
        // table than the one being saved.
        RecordSet *rs = m_dm.cdsAssunto;
        Provider &p = m_dm.provedor(QStringLiteral("cdsAssunto"));
        p.beforeUpdateRecord = [&](RecordSet &, UpdateKind, bool &) {
            m_dm.Conexao().execute(QStringLiteral("INSERT INTO GRUPO (NOME) VALUES (NULL)"));
        };
        rs->open();
        rs->append();
        f(rs, "NOME").setText(QStringLiteral("Com gancho"));
        rs->post();
        const QString erro = erroDe([&] { rs->applyUpdates(0); });
        // Removed before the checks, so a failing check does not leave the hook on the shared
        // provider.
        p.beforeUpdateRecord = nullptr;
        QVERIFY2(erro.startsWith(QStringLiteral("O servidor recusou a gravação.\n\nvalidation error for column "
                                                "\"GRUPO\".\"NOME\"")),
                 qPrintable(erro));
        QCOMPARE(rs->changeCount(), 1);
        rs->cancelUpdates();
        rs->close();
    }

    // A save is all or nothing: a refused row undoes the rows before it,
    // the hook's own writes included.
    void saveIsOneTransaction()
    {
        // Three subjects are cached and saved in one applyUpdates; the hook writes a group named
        // after each row.
        RecordSet *rs = m_dm.cdsAssunto;
        Provider &p = m_dm.provedor(QStringLiteral("cdsAssunto"));
        int hooked = 0;
        p.beforeUpdateRecord = [&](RecordSet &r, UpdateKind kind, bool &) {
            QCOMPARE(kind, UpdateKind::Insert);
            ++hooked;
            // The hook sees the row being saved and writes in the same transaction.
            m_dm.Conexao().execute(QStringLiteral("INSERT INTO GRUPO (NOME) VALUES (:N)"),
                                   {{"N", r.fieldByName(QStringLiteral("NOME")).asString()}});
        };
        rs->open();
        for (const char *nome : {"Primeiro", "Segundo"}) {
            rs->append();
            f(rs, "NOME").setText(QString::fromLatin1(nome));
            rs->post();
        }
        // Taking code 1 makes the third row fail after the first two rows and their hook writes
        // have been sent.
        rs->append();
        f(rs, "NOME").setText(QStringLiteral("Terceiro"));
        f(rs, "CODIGO").setValue(1); // taken by the initial "Revista"
        rs->post();
        QVERIFY(!erroDe([&] { rs->applyUpdates(0); }).isEmpty());
        // The hook ran once for each of the three rows, the refused one included.
        QCOMPARE(hooked, 3);
        // Neither the first two subjects nor their groups remain, so the refusal undid the whole
        // save.
        QCOMPARE(m_dm.Conexao()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM ASSUNTO WHERE NOME IN ('Primeiro', 'Segundo')"))
                     .toInt(),
                 0);
        QCOMPARE(
            m_dm.Conexao().scalar(QStringLiteral("SELECT COUNT(*) FROM GRUPO WHERE NOME IN ('Primeiro', 'Segundo')")).toInt(),
            0);
        // All three changes stay in the log for another try.
        QCOMPARE(rs->changeCount(), 3);

        rs->last();
        rs->remove(); // the offending row was never saved: it just goes
        // Only the two good rows are sent this time; their groups are now written once each.
        QCOMPARE(rs->applyUpdates(0), 0);
        QCOMPARE(
            m_dm.Conexao().scalar(QStringLiteral("SELECT COUNT(*) FROM GRUPO WHERE NOME IN ('Primeiro', 'Segundo')")).toInt(),
            2);
        // Cleared before close so the later slots that use this provider find it without the hook.
        p.beforeUpdateRecord = nullptr;
        rs->close();
    }

    void newEditionShowsWhatTheServerFilled()
    {
        // A product with code 500 and discount 30, for the edition's look-up to find.
        m_dm.Conexao().execute(QStringLiteral(
            "INSERT INTO PRODUTO (CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID, DESCONTO) "
            "SELECT 500, 'Quatro Rodas', MIN(ID), 1, 1, 1, 1, 30 FROM FORNECEDOR"));
        const int produto = m_dm.Conexao().scalar(QStringLiteral("SELECT ID FROM PRODUTO WHERE CODIGO = 500")).toInt();
        RecordSet *rs = m_dm.cdsEdicao;
        rs->open();
        rs->append();
        f(rs, "PRODUTO_CODIGO").setText(QStringLiteral("500")); // the product look-up fills the rest
        QCOMPARE(f(rs, "PRODUTO_ID").asInteger(), produto);
        // What the server alone knows shows only after the save.
        f(rs, "DESCONTO").setValue(QVariant());
        f(rs, "EDICAO_CAPA").setText(QStringLiteral("712"));
        // Dates are typed as day/month/year and the price with a decimal comma, as displayed.
        f(rs, "LANCAMENTO").setText(QStringLiteral("01/12/2026"));
        f(rs, "RECOLHIMENTO").setText(QStringLiteral("15/12/2026"));
        f(rs, "PRECO").setText(QStringLiteral("12,90"));
        rs->post();
        // The code is still empty in the cache after post; only the save fills it.
        QVERIFY(f(rs, "CODIGO").isNull());
        QCOMPARE(rs->applyUpdates(0), 0);
        QVERIFY(f(rs, "ID").asInteger() > 0);
        QVERIFY(f(rs, "CODIGO").asInteger() > 0);
        QCOMPARE(f(rs, "PRODUTO_NOME").asString(), QStringLiteral("Quatro Rodas"));
        QCOMPARE(f(rs, "PRODUTO_CODIGO").asInteger(), 500);
        QCOMPARE(f(rs, "DESCONTO").asCurrency(), Currency::fromInt(30));
        QCOMPARE(f(rs, "PRECO").displayText(), QStringLiteral("12,90"));
        rs->close();
    }

    // Re-reading cached rows takes what the server holds for exactly the rows
    // asked, whether their keys follow one another or not.
    void rereadTakesOnlyTheRowsAsked_data()
    {
        // Each row lists places, 0 to 4, among the five suppliers ordered by key.
        QTest::addColumn<QList<int>>("lidas"); // places among five suppliers with consecutive keys
        QTest::newRow("consecutive keys") << QList<int>{1, 2, 3};
        QTest::newRow("keys with gaps") << QList<int>{0, 2, 4};
        QTest::newRow("one row") << QList<int>{4};
        QTest::newRow("every row, out of order") << QList<int>{3, 0, 4, 1, 2};
    }

    void rereadTakesOnlyTheRowsAsked()
    {
        QFETCH(QList<int>, lidas);
        db::Connection &c = m_dm.Conexao();
        // Removes suppliers left by the previous data row so exactly five match.
        c.execute(QStringLiteral("DELETE FROM FORNECEDOR WHERE NOME STARTING WITH 'Releitura'"));
        {
            db::TransactionGuard t(c);
            for (int i = 0; i < 5; ++i) {
                c.execute(QStringLiteral("INSERT INTO FORNECEDOR (NOME) VALUES ('Releitura %1')").arg(i));
            }
            t.commit();
        }
        RecordSet *rs = m_dm.cdsFornecedor;
        // Closed before the statement changes, so open runs the new one.
        rs->close();
        rs->commandText = rs->baseSql + QStringLiteral("WHERE NOME STARTING WITH 'Releitura' ORDER BY ID");
        rs->open();
        QCOMPARE(rs->recordCount(), 5);
        QVector<RecordSet::Bookmark> linhas;
        QList<int> ids;
        for (rs->first(); !rs->eof(); rs->next()) {
            linhas << rs->bookmark();
            ids << f(rs, "ID").asInteger();
        }
        // Confirms the five keys are consecutive, so {0, 2, 4} really asks for keys with gaps.
        QCOMPARE(ids.last() - ids.first(), 4);
        // Changes all five rows on the server behind the cache.
        c.execute(QStringLiteral("UPDATE FORNECEDOR SET NOME = NOME || ' lida' WHERE NOME STARTING WITH 'Releitura'"));

        QVector<RecordSet::Bookmark> pedidas;
        for (int i : lidas) {
            pedidas << linhas[i];
        }
        // Re-reads only the asked rows; with {0, 2, 4} rows 0, 2 and 4 end in " lida" and rows 1
        // and 3 keep their cached names.
        rs->provider->refreshRows(*rs, pedidas);
        for (int i = 0; i < 5; ++i) {
            // Bookmarks taken before the re-read still reach the same rows afterwards.
            rs->gotoBookmark(linhas[i]);
            QCOMPARE(f(rs, "ID").asInteger(), ids[i]);
            QCOMPARE(f(rs, "NOME").asString(), QStringLiteral("Releitura %1%2").arg(i).arg(lidas.contains(i) ? " lida" : ""));
        }
        rs->close();
    }

    void storedMovementsAreNeverChanged()
    {
        // A movement with no edition, inserted directly; the slot expects it to be the only one in
        // the table.
        m_dm.Conexao().execute(QStringLiteral(
            "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, HISTORICO_ID, QUANTIDADE, VALOR) VALUES (1, 1, 1, 1, 10)"));
        RecordSet *rs = m_dm.cdsMovimento;
        rs->commandText = rs->baseSql;
        rs->open();
        QCOMPARE(rs->recordCount(), 1);
        rs->edit();
        f(rs, "QUANTIDADE").setValue(5);
        rs->post();
        // Changing a saved movement is refused with this message.
        QCOMPARE(erroDe([&] { rs->applyUpdates(0); }), QStringLiteral("Alteração não permitida."));
        // cancelUpdates drops the refused change, and deleting the row is then accepted.
        rs->cancelUpdates();
        rs->remove();
        QCOMPARE(rs->applyUpdates(0), 0);
        QCOMPARE(m_dm.Conexao().scalar(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTO")).toInt(), 0);
        rs->close();
    }

    // The generic query and the reports run one statement after another on
    // the same record set: a column keeps its name but may change its type.
    void reopeningFollowsTheNewColumnTypes_data()
    {
        // antes and depois give V's column in the first and second statements; tipo, tamanho,
        // valor and mostrado describe V's field after the second open, with size 0 for everything
        // but text.
        QTest::addColumn<QString>("antes");
        QTest::addColumn<QString>("depois");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<int>("tamanho");
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<QString>("mostrado");
        QTest::newRow("double where money was")
            << "CAST(1.5 AS NUMERIC(18,4))"
            << "CAST(56.78 AS DOUBLE PRECISION)" << int(FieldType::Float) << 0 << QVariant(56.78) << "56,78";
        // 9007199254740993 is 2^53 + 1, which no double holds exactly, so only a 64-bit integer
        // field keeps it.
        QTest::newRow("bigint where money was") << "CAST(1.5 AS NUMERIC(18,4))"
                                                << "CAST(9007199254740993 AS BIGINT)" << int(FieldType::LargeInt) << 0
                                                << QVariant(qlonglong(9007199254740993)) << "9007199254740993";
        // Money is shown with a thousands dot, a decimal comma and two places: 1234.5678 becomes
        // 1.234,57.
        QTest::newRow("money where text was") << "CAST('abc' AS VARCHAR(10))"
                                              << "CAST(1234.5678 AS NUMERIC(18,4))" << int(FieldType::Currency) << 0
                                              << QVariant::fromValue(*Currency::parse(u"1234.5678")) << "1.234,57";
        QTest::newRow("longer text") << "CAST('abc' AS VARCHAR(5))"
                                     << "CAST('Revista Quatro Rodas' AS VARCHAR(40))" << int(FieldType::String) << 40
                                     << QVariant(QStringLiteral("Revista Quatro Rodas")) << "Revista Quatro Rodas";
    }
    void reopeningFollowsTheNewColumnTypes()
    {
        QFETCH(QString, antes);
        QFETCH(QString, depois);
        QFETCH(int, tipo);
        QFETCH(int, tamanho);
        QFETCH(QVariant, valor);
        QFETCH(QString, mostrado);
        // A record set and provider of its own, not the module's, on the module's connection.
        RecordSet rs(QStringLiteral("cdsConsulta"));
        Provider p(m_dm.Conexao(), QString());
        rs.provider = &p;
        // Queries the one-row system table, so each open gives exactly one row.
        rs.commandText = QStringLiteral("SELECT 1 AS N, %1 AS V FROM RDB$DATABASE").arg(antes);
        rs.open();
        rs.commandText = QStringLiteral("SELECT 2 AS N, %1 AS V FROM RDB$DATABASE").arg(depois);
        // Reopened without close; V keeps its name but must be rebuilt with the new type.
        rs.open();
        Field &v = rs.fieldByName(QStringLiteral("V"));
        QCOMPARE(v.value(), valor);
        QCOMPARE(v.displayText(), mostrado);
        QCOMPARE(int(v.type()), tipo);
        QCOMPARE(v.size(), tamanho);
        // N being 2 shows the row came from the second statement.
        QCOMPARE(rs.fieldByName(QStringLiteral("N")).asInteger(), 2);
    }

    // Columns of the same names and types keep their fields, and with them
    // what the rules attached.
    void reopeningWithTheSameColumnsKeepsTheFields()
    {
        RecordSet rs(QStringLiteral("cdsConsulta"));
        Provider p(m_dm.Conexao(), QString());
        rs.provider = &p;
        rs.commandText = QStringLiteral("SELECT CAST(1.5 AS NUMERIC(18,4)) AS V FROM RDB$DATABASE");
        rs.open();
        // The field's address is kept to check that the reopen reuses the same object.
        Field *antes = &rs.fieldByName(QStringLiteral("V"));
        antes->displayLabel = QStringLiteral("Valor da venda");
        rs.commandText = QStringLiteral("SELECT CAST(2.25 AS NUMERIC(18,4)) AS V FROM RDB$DATABASE");
        rs.open();
        QCOMPARE(&rs.fieldByName(QStringLiteral("V")), antes);
        QCOMPARE(antes->displayLabel, QStringLiteral("Valor da venda"));
        // The kept field holds the new row's value.
        QCOMPARE(antes->asCurrency(), *Currency::parse(u"2.25"));
    }

    // Two workstations that leave the code empty, or whose rules draw
    // MAX(CODIGO) + 1, at once: the second draws again and saves, instead of
    // being told of a code nobody typed. A typed code is never replaced.
    void drawnCodeCollisionIsDrawnAgain_data()
    {
        // vazio leaves the code to the server; sorteado draws it with a rule; digitado draws it
        // and then types the same number over it.
        QTest::addColumn<QString>("codigo");
        QTest::newRow("left empty, the server draws") << "vazio";
        QTest::newRow("drawn by a rule") << "sorteado";
        QTest::newRow("typed") << "digitado";
    }
    void drawnCodeCollisionIsDrawnAgain()
    {
        QFETCH(QString, codigo);
        const QString nome = QStringLiteral("Assunto ") + codigo;
        const QString maximo = QStringLiteral("SELECT COALESCE(MAX(CODIGO), 0) + 1 FROM ASSUNTO");
        RecordSet *rs = m_dm.cdsAssunto;
        Provider &p = m_dm.provedor(QStringLiteral("cdsAssunto"));
        // A second connection apart from the module's, standing for another workstation.
        db::Connection outra; // the other workstation
        outra.open(m_params);
        int tentativas = 0;
        // Counts save attempts; on the second one it ends the other workstation's open
        // transaction, so that try can go through.
        p.beforeUpdateRecord = [&](RecordSet &, UpdateKind, bool &) {
            // The other workstation's save ends before the second try.
            if (++tentativas == 2 && outra.inTransaction()) {
                outra.commit();
            }
        };
        rs->open();
        rs->append();
        f(rs, "NOME").setText(nome);
        if (codigo == u"vazio") {
            // The other one's row, still uncommitted, took the next code.
            outra.startTransaction();
            outra.execute(QStringLiteral("INSERT INTO ASSUNTO (NOME) VALUES ('Da outra estação')"));
        } else {
            Field &c = f(rs, "CODIGO");
            // The rule draws the next code, MAX(CODIGO) + 1, through the module's connection.
            c.drawValue = [&](Field &) { return m_dm.Conexao().scalar(maximo); };
            if (codigo == u"sorteado") {
                c.draw();
                QVERIFY(c.isDrawn());
            } else {
                c.draw(); // offered by a rule, then typed over by the user
                // Typing the very number just drawn still counts as typed, so isDrawn turns false.
                c.setText(m_dm.Conexao().scalar(maximo).toString());
                QVERIFY(!c.isDrawn());
            }
            // The other one saves the same code first.
            outra.execute(QStringLiteral("INSERT INTO ASSUNTO (CODIGO, NOME) VALUES (:C, 'Da outra estação')"),
                          {{"C", c.value()}});
        }
        rs->post();
        const QString erro = erroDe([&] { rs->applyUpdates(0); });
        p.beforeUpdateRecord = nullptr;
        // Rolled back only if the commit in the hook never came.
        if (outra.inTransaction()) {
            outra.rollback();
        }
        const int outro =
            m_dm.Conexao().scalar(QStringLiteral("SELECT CODIGO FROM ASSUNTO WHERE NOME = 'Da outra estação'")).toInt();
        // A typed code is never replaced: one attempt, the constraint message, the change still
        // pending and no row saved.
        if (codigo == u"digitado") {
            QVERIFY2(erro.startsWith(QStringLiteral("Registro com este código já existe.\n\nviolation of PRIMARY or "
                                                    "UNIQUE KEY constraint \"UK_ASSUNTO_CODIGO\"")),
                     qPrintable(erro));
            QCOMPARE(tentativas, 1);
            QCOMPARE(rs->changeCount(), 1);
            QCOMPARE(
                m_dm.Conexao().scalar(QStringLiteral("SELECT COUNT(*) FROM ASSUNTO WHERE NOME = :N"), {{"N", nome}}).toInt(),
                0);
        } else {
            // A drawn or server-filled code is drawn again after the collision: two attempts and
            // the code right after the other workstation's.
            QCOMPARE(erro, QString());
            QCOMPARE(tentativas, 2);
            QCOMPARE(rs->changeCount(), 0);
            QCOMPARE(f(rs, "CODIGO").asInteger(), outro + 1);
            QCOMPARE(
                m_dm.Conexao().scalar(QStringLiteral("SELECT CODIGO FROM ASSUNTO WHERE NOME = :N"), {{"N", nome}}).toInt(),
                outro + 1);
        }
        // Cleared because the rule's lambda captures this slot's locals by reference.
        f(rs, "CODIGO").drawValue = nullptr;
        rs->cancelUpdates();
        rs->close();
        // Deletes both rows so the next data row starts from the same highest code.
        m_dm.Conexao().execute(QStringLiteral("DELETE FROM ASSUNTO WHERE NOME IN (:N, 'Da outra estação')"), {{"N", nome}});
    }

    // Two counters sell the same edition at once: both movements' triggers
    // update its row. The second save waits a little, then is undone and
    // tried again whole, the hook's own writes included.
    void lockConflictIsRetriedWhole()
    {
        // The other counter's sale locks this edition's row until outra ends its transaction.
        const int edicao = novaEdicao(QStringLiteral("Conflito"));
        db::Connection outra;
        outra.open(m_params);
        outra.startTransaction();
        venderNaOutra(outra, edicao);

        Provider &p = m_dm.provedor(QStringLiteral("cdsMovimento"));
        int tentativas = 0;
        // Counts attempts, lets the other sale end on the second, and writes a group on each
        // attempt; only one such group remaining shows the first attempt was undone whole.
        p.beforeUpdateRecord = [&](RecordSet &, UpdateKind, bool &) {
            if (++tentativas == 2) {
                outra.commit(); // the other counter's sale ends
            }
            m_dm.Conexao().execute(QStringLiteral("INSERT INTO GRUPO (NOME) VALUES ('Gancho do conflito')"));
        };
        QList<bool> cursor;
        // Records each busy-cursor change during the save.
        ui::setBusyHook([&](bool b) { cursor << b; });
        RecordSet *rs = m_dm.cdsMovimento;
        rs->open();
        venda(rs, edicao);
        QElapsedTimer relogio;
        relogio.start();
        const QString erro = erroDe([&] { rs->applyUpdates(0); });
        const qint64 demora = relogio.elapsed();
        ui::setBusyHook({});
        p.beforeUpdateRecord = nullptr;
        if (outra.inTransaction()) {
            outra.rollback();
        }

        QCOMPARE(erro, QString());
        QCOMPARE(tentativas, 2);
        // The conflict is waited on and retried well within six seconds.
        QVERIFY2(demora < 6000, qPrintable(QString::number(demora))); // no window frozen for 10 s
        // The cursor turns busy once and back once, across both attempts.
        QCOMPARE(cursor, (QList<bool>{true, false}));
        QCOMPARE(rs->changeCount(), 0);
        QCOMPARE(m_dm.Conexao()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTO WHERE EDICAO_ID = :E"), {{"E", edicao}})
                     .toInt(),
                 2);
        // Both sales reached the edition's sale count.
        QCOMPARE(m_dm.Conexao().scalar(QStringLiteral("SELECT VENDA FROM EDICAO WHERE ID = :E"), {{"E", edicao}}).toInt(), 2);
        QCOMPARE(
            m_dm.Conexao().scalar(QStringLiteral("SELECT COUNT(*) FROM GRUPO WHERE NOME = 'Gancho do conflito'")).toInt(), 1);
        rs->close();
    }

    // A row held for longer than the tries last: the user is told in
    // Portuguese, nothing of the save stays on the server, and the changes
    // stay cached for another try.
    void lockConflictGivesUpAndKeepsTheChanges()
    {
        // One free edition and one whose row the other counter holds locked.
        const int livre = novaEdicao(QStringLiteral("Livre"));
        const int presa = novaEdicao(QStringLiteral("Presa"));
        db::Connection outra;
        outra.open(m_params);
        outra.startTransaction();
        venderNaOutra(outra, presa);

        RecordSet *rs = m_dm.cdsMovimento;
        rs->open();
        venda(rs, livre);
        // The free sale comes first, so it is already sent when the locked one fails.
        venda(rs, presa);
        const QString erro = erroDe([&] { rs->applyUpdates(0); });
        QCOMPARE(erro, QStringLiteral("Registro em uso por outra estação; tente novamente."));
        QCOMPARE(rs->changeCount(), 2);
        // The free sale was undone with the rest: its edition still counts 0.
        QCOMPARE(m_dm.Conexao().scalar(QStringLiteral("SELECT VENDA FROM EDICAO WHERE ID = :E"), {{"E", livre}}).toInt(), 0);

        outra.commit();
        // After the lock ends, the same cached changes save without retyping; the held edition
        // ends with the other counter's sale and this one.
        QCOMPARE(erroDe([&] { rs->applyUpdates(0); }), QString());
        QCOMPARE(rs->changeCount(), 0);
        QCOMPARE(m_dm.Conexao().scalar(QStringLiteral("SELECT VENDA FROM EDICAO WHERE ID = :E"), {{"E", livre}}).toInt(), 1);
        QCOMPARE(m_dm.Conexao().scalar(QStringLiteral("SELECT VENDA FROM EDICAO WHERE ID = :E"), {{"E", presa}}).toInt(), 2);
        rs->close();
    }

    void services()
    {
        // Positional parameters 2 and 4 select keys 2 to 4, three rows, with the cursor on the
        // first.
        const auto rs = m_dm.Pesquisar(QStringLiteral("SELECT ID, NOME FROM HISTORICO WHERE ID BETWEEN ? AND ? ORDER BY ID"),
                                       {2, 4});
        QCOMPARE(rs->recordCount(), 3);
        QCOMPARE(rs->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Cheque"));

        m_caixas.vistas.clear();
        m_dm.Contar(QStringLiteral("SELECT COUNT(ID) FROM HISTORICO"));
        // Contar shows the count in a message box, recorded as title and number.
        QCOMPARE(m_caixas.vistas, QStringList{"Total Registro|8"});

        QList<QPair<QString, int>> lista{{QStringLiteral("antiga"), 0}};
        // With no saved search for the window, Pesquisa returns false and leaves the list as it
        // was.
        QVERIFY(!m_dm.Pesquisa(QStringLiteral("Produto"), lista));
        QCOMPARE(lista.size(), 1);
        m_dm.Conexao().execute(
            QStringLiteral("INSERT INTO PESQUISA (NOME, JANELA, SQL) VALUES ('Zeta', 'Produto', 'SELECT 1')"));
        m_dm.Conexao().execute(
            QStringLiteral("INSERT INTO PESQUISA (NOME, JANELA, SQL) VALUES ('Alfa', 'Produto', 'SELECT 2')"));
        // With saved searches, the list is replaced and sorted by name, so the later-inserted Alfa
        // comes first with its key.
        QVERIFY(m_dm.Pesquisa(QStringLiteral("Produto"), lista));
        QCOMPARE(lista.size(), 2);
        QCOMPARE(lista[0].first, QStringLiteral("Alfa"));
        QVERIFY(lista[0].second > 0);
    }

    void forEachVisitsEveryRowAndComesBack()
    {
        RecordSet *rs = m_dm.cdsHistorico;
        rs->commandText = rs->baseSql;
        rs->open();
        // Sorts by NOME and moves to Fiado so the slot can check both come back after ForEach.
        rs->setIndexFieldNames(QStringLiteral("NOME"));
        QVERIFY(rs->locate(QStringLiteral("NOME"), {QStringLiteral("Fiado")}));
        QStringList visitados;
        m_dm.ForEach(*rs, [&] {
            visitados << f(rs, "NOME").asString();
            // Changing the sorted field does not disturb the visit.
            rs->edit();
            f(rs, "NOME").setValue(QStringLiteral("Z ") + f(rs, "NOME").asString());
            rs->post();
        });
        QCOMPARE(visitados.size(), 8);
        // ForEach walks the rows in physical order, not by the NOME index, even while each visit
        // renames the sorted field.
        QCOMPARE(visitados.first(), QStringLiteral("Dinheiro")); // physical order
        // Afterwards the cursor is back on the row it started from, now renamed.
        QCOMPARE(f(rs, "NOME").asString(), QStringLiteral("Z Fiado"));
        QCOMPARE(rs->indexFieldNames(), QStringLiteral("NOME"));
        QVERIFY(!rs->controlsDisabled());

        // A failing procedure still restores the record set.
        QVERIFY(!erroDe([&] { m_dm.ForEach(*rs, [&] { throw Erro(QStringLiteral("falhou")); }); }).isEmpty());
        QVERIFY(!rs->controlsDisabled());
        QCOMPARE(rs->indexFieldNames(), QStringLiteral("NOME"));
        // Drops the eight cached renames, which were never applied.
        rs->cancelUpdates();
        rs->close();
    }
};

// Runs the slots in declaration order without a GUI application.
QTEST_GUILESS_MAIN(TstProvider)
#include "tst_provider.moc"
