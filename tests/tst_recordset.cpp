/*
 * Tests a RecordSet whose fields are declared at run time: posting rows, the change log, key
 * checks, indexes and locate, navigation, and saving to and loading from files. Each test slot
 * calls make for a fresh set, so no rows or log entries carry over between tests. add and names
 * are the only ways the slots fill a set and read back its order. names reads rows by position, so
 * its result follows whichever index is active. The file test writes into a QTemporaryDir.
 */
#include "dataset/RecordSet.h"
#include "dataset/RecordSetFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <QSignalSpy>
#include <QTest>

// The record set on its own, with fields defined at run time (as the import
// window's staging set is).
class TstRecordSet : public QObject
{
    Q_OBJECT

    static std::unique_ptr<RecordSet> make()
    {
        // All five fields, including the calculated one and its onCalcFields handler, are declared
        // before createDataSet is called.
        auto rs = std::make_unique<RecordSet>(QStringLiteral("cdsTeste"));
        // The key flag on ID is what duplicateKeyInTheCache relies on when posts with a repeated
        // ID are refused.
        rs->addField(QStringLiteral("ID"), FieldType::Integer).key = true;
        // Size 10 is why the long name in editingAndTheChangeLog is stored as "Um nome mu". It is
        // also why the loaded set in filesRoundTrip reports size 10.
        rs->addField(QStringLiteral("NOME"), FieldType::String, 10);
        rs->addField(QStringLiteral("PRECO"), FieldType::Currency);
        rs->addField(QStringLiteral("DATA"), FieldType::Date);
        // DOBRO is calculated, so filesRoundTrip expects only four fields after loading instead of
        // five.
        Field &total = rs->addField(QStringLiteral("DOBRO"), FieldType::Currency);
        total.calculated = true;
        // DOBRO is set to twice PRECO. For example, PRECO 1,50 gives 3 and PRECO 2 gives 4, as
        // editingAndTheChangeLog checks.
        rs->onCalcFields = [](RecordSet &r) {
            r.fieldByName(QStringLiteral("DOBRO"))
                .setValue(QVariant::fromValue(r.fieldByName(QStringLiteral("PRECO")).asCurrency() * 2));
        };
        rs->createDataSet();
        return rs;
    }

    // Each call adds one posted row and leaves DATA null. PRECO goes through setText, so it is
    // parsed from comma-decimal text such as "1,50".
    static void add(RecordSet &rs, int id, const QString &nome, const char *preco)
    {
        rs.append();
        rs.fieldByName(QStringLiteral("ID")).setValue(id);
        rs.fieldByName(QStringLiteral("NOME")).setValue(nome);
        rs.fieldByName(QStringLiteral("PRECO")).setText(QString::fromLatin1(preco));
        rs.post();
    }

    // Column 1 is NOME, the second field declared. valueAt takes a row position, so the list comes
    // out in the active index order.
    static QStringList names(RecordSet &rs)
    {
        QStringList out;
        for (int i = 0; i < rs.recordCount(); ++i) {
            out << rs.valueAt(i, 1).toString();
        }
        return out;
    }

private slots:
    void editingAndTheChangeLog()
    {
        auto rs = make();
        QVERIFY(rs->isEmpty());
        QCOMPARE(rs->fieldCount(), 5);
        add(*rs, 1, QStringLiteral("Ação"), "1,50");
        add(*rs, 2, QStringLiteral("beta"), "2");
        QCOMPARE(rs->recordCount(), 2);
        // Each posted append adds one change-log entry.
        QCOMPARE(rs->changeCount(), 2);
        QCOMPARE(rs->state(), DataState::Browse);

        rs->first();
        QCOMPARE(rs->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Ação"));
        QCOMPARE(rs->fieldByName(QStringLiteral("PRECO")).displayText(), QStringLiteral("1,50"));
        QCOMPARE(rs->fieldByName(QStringLiteral("DOBRO")).asCurrency(), Currency::fromInt(3));
        // This reads the second row's DOBRO by position: its PRECO of 2 gives 4.
        QCOMPARE(rs->valueAt(1, 4).value<Currency>(), Currency::fromInt(4));

        // Text longer than the field is cut to its size.
        rs->edit();
        rs->fieldByName(QStringLiteral("NOME")).setText(QStringLiteral("Um nome muito comprido"));
        rs->post();
        QCOMPARE(rs->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Um nome mu"));

        // After the merge, the edit and the removal below are the only two entries.
        rs->mergeChangeLog();
        QCOMPARE(rs->changeCount(), 0);
        rs->edit();
        rs->fieldByName(QStringLiteral("PRECO")).setText(QStringLiteral("9,99"));
        rs->post();
        rs->last();
        rs->remove();
        QCOMPARE(rs->changeCount(), 2);
        QCOMPARE(rs->recordCount(), 1);

        // Cancelling the updates brings back the row and the old value.
        rs->cancelUpdates();
        QCOMPARE(rs->changeCount(), 0);
        QCOMPARE(rs->recordCount(), 2);
        rs->first();
        // The merged value 1,50 returns, and the 9,99 edit is gone.
        QCOMPARE(rs->fieldByName(QStringLiteral("PRECO")).asCurrency(), *Currency::parse(u"1.5"));

        // A row inserted and deleted before applying leaves nothing to send.
        add(*rs, 3, QStringLiteral("gama"), "3");
        // The cursor is still on the row add just posted, so that row is the one removed.
        rs->remove();
        QCOMPARE(rs->changeCount(), 0);
    }

    // The change log after entries left it from the middle: each row still
    // finds its own entry (its original values, one entry a row), and
    // cancelling brings every row back as it was.
    void theChangeLogAfterRemovals()
    {
        auto rs = make();
        for (int id = 1; id <= 5; ++id) {
            add(*rs, id, QStringLiteral("n%1").arg(id), "1");
        }
        // The five rows now count as read, with an empty log.
        rs->mergeChangeLog();
        add(*rs, 10, QStringLiteral("novo"), "1"); // the log's first entry
        const auto editar = [&rs](int pos, const QString &nome) {
            rs->gotoBookmark(rs->bookmarkAt(pos));
            rs->edit();
            rs->fieldByName(QStringLiteral("NOME")).setValue(nome);
            rs->post();
        };
        // Together with the insert of 10, these three edits make four entries.
        editar(0, QStringLiteral("a"));
        editar(1, QStringLiteral("b"));
        editar(2, QStringLiteral("c"));
        rs->gotoBookmark(rs->bookmarkAt(5));
        rs->remove();                               // never sent: its entry leaves the log, the others move up
        add(*rs, 11, QStringLiteral("outro"), "1"); // and a new one comes last
        // There are four entries: the modifications of rows 1 to 3 and the insert of 11.
        QCOMPARE(rs->changeCount(), 4);
        const RecordSet::Bookmark segunda = rs->bookmarkAt(1);
        // Row 2 now shows "b", but its original value is still "n2".
        QCOMPARE(rs->originalValues(segunda).value(1).toString(), QStringLiteral("n2"));
        editar(1, QStringLiteral("bb"));
        // A second edit of the same row reuses its entry, so the count and the original value stay
        // the same.
        QCOMPARE(rs->changeCount(), 4);
        QCOMPARE(rs->originalValues(segunda).value(1).toString(), QStringLiteral("n2"));
        rs->gotoBookmark(rs->bookmarkAt(2));
        // The row removed here is n3, which had been edited to "c".
        rs->remove(); // its modification becomes the deletion, in its own entry
        QCOMPARE(rs->changeCount(), 4);
        // Committing row 0's entry makes "a" its new original value, so cancelUpdates later leaves
        // "a" in place.
        rs->commitChange(rs->bookmarkAt(0));
        QCOMPARE(rs->changeCount(), 3);
        // The last row is the inserted 11; discarding it leaves the "bb" modification and the n3
        // deletion.
        rs->discardRows({rs->bookmarkAt(rs->recordCount() - 1)});
        QCOMPARE(rs->changeCount(), 2);
        rs->cancelUpdates();
        // Undoing the two remaining entries brings back "n2" and the deleted n3 in its old
        // position, while "a" stays.
        QCOMPARE(names(*rs), (QStringList{"a", "n2", "n3", "n4", "n5"}));
    }

    void cancelAndRefusedValues()
    {
        auto rs = make();
        add(*rs, 1, QStringLiteral("a"), "1");
        rs->edit();
        rs->fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("b"));
        // A value set in edit mode marks the record modified until post or cancel.
        QVERIFY(rs->modified());
        rs->cancel();
        QCOMPARE(rs->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("a"));

        rs->edit();
        // Text that is not a number is refused with Erro.
        QVERIFY_THROWS_EXCEPTION(Erro, rs->fieldByName(QStringLiteral("PRECO")).setText(QStringLiteral("abc")));
        // A day past the end of February in a non-leap year is refused, while a leap day in a leap
        // year is accepted below.
        QVERIFY_THROWS_EXCEPTION(Erro, rs->fieldByName(QStringLiteral("DATA")).setText(QStringLiteral("31/02/2026")));
        rs->fieldByName(QStringLiteral("DATA")).setText(QStringLiteral("29/02/2024"));
        QCOMPARE(rs->fieldByName(QStringLiteral("DATA")).asDate(), QDate(2024, 2, 29));
        // Empty text makes the field null rather than storing an empty value.
        rs->fieldByName(QStringLiteral("DATA")).setText(QString());
        QVERIFY(rs->fieldByName(QStringLiteral("DATA")).isNull());

        // A validation that refuses keeps the old value.
        rs->fieldByName(QStringLiteral("NOME")).onValidate = [](Field &f) {
            // Only "x" is refused; any other value passes the check.
            if (f.asString() == QLatin1String("x")) {
                throw Erro(QStringLiteral("não"));
            }
        };
        QVERIFY_THROWS_EXCEPTION(Erro, rs->fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("x")));
        QCOMPARE(rs->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("a"));

        // Setting a value outside edit mode is refused.
        rs->cancel();
        QVERIFY_THROWS_EXCEPTION(Erro, rs->fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("y")));
    }

    void duplicateKeyInTheCache()
    {
        auto rs = make();
        add(*rs, 1, QStringLiteral("a"), "1");
        int code = 0;
        // The handler stores the code the set passes to it, so the code can be checked after the
        // failed post.
        rs->onPostError = [&](RecordSet &, const Erro &, int c) { code = c; };
        rs->append();
        rs->fieldByName(QStringLiteral("ID")).setValue(1);
        try {
            rs->post();
            QFAIL("duplicate key posted");
        } catch (const Erro &e) {
            QCOMPARE(e.message(), QStringLiteral("Registro com este código já existe"));
        }
        QCOMPARE(code, 9729);
        QCOMPARE(rs->state(), DataState::Insert); // the user's values stay

        // The keys a post checks follow every change of the rows: a key
        // freed by a deletion or an edit may be posted again, one taken back
        // by cancelling the changes may not, nor one just posted.
        const auto postar = [&rs](int id) {
            rs->append();
            rs->fieldByName(QStringLiteral("ID")).setValue(id);
            try {
                rs->post();
                return true;
            } catch (const Erro &) {
                rs->cancel();
                return false;
            }
        };
        rs->cancel();
        // Row 1 is now treated as read, so it is no longer a pending insert.
        rs->mergeChangeLog(); // row 1 as if read
        QVERIFY(postar(2));
        QVERIFY(!postar(2));
        // Removing row 1 frees key 1.
        QVERIFY(rs->locate(QStringLiteral("ID"), {1}));
        rs->remove();
        QVERIFY(postar(1));
        // Changing 2 to 3 frees key 2 and takes key 3.
        QVERIFY(rs->locate(QStringLiteral("ID"), {2}));
        rs->edit();
        rs->fieldByName(QStringLiteral("ID")).setValue(3);
        rs->post();
        QVERIFY(!postar(3));
        QVERIFY(postar(2));
        // This undoes every change since the merge: row 1 comes back and every posted 2 and 3 is
        // gone. So 1 is taken again and 2 is free.
        rs->cancelUpdates(); // back to the row 1 as read
        QVERIFY(!postar(1));
        QVERIFY(postar(2));
    }

    void indexesAndLocate()
    {
        auto rs = make();
        add(*rs, 1, QStringLiteral("beta"), "5");
        add(*rs, 2, QStringLiteral("Alfa"), "5");
        add(*rs, 3, QStringLiteral("alfa"), "1");
        add(*rs, 4, QStringLiteral("Gama"), "3");

        // The sort here is case-sensitive, which puts the capitalized names before the lowercase
        // ones.
        rs->setIndexFieldNames(QStringLiteral("NOME"));
        QCOMPARE(names(*rs), (QStringList{"Alfa", "Gama", "alfa", "beta"}));

        // As used in these tests, the third argument lists the descending fields and the fourth
        // the case-insensitive ones. PRECO descending gives 5 (beta, Alfa), then 3 (Gama), then 1
        // (alfa). Within PRECO 5, the case-insensitive NOME order gives Alfa before beta.
        rs->addIndex({QStringLiteral("INDEX"), QStringLiteral("PRECO;NOME"), QStringLiteral("PRECO"),
                      QStringLiteral("NOME")});
        rs->setIndexName(QStringLiteral("INDEX"));
        QCOMPARE(names(*rs), (QStringList{"Alfa", "beta", "Gama", "alfa"}));
        // Calculated fields sort too.
        rs->addIndex({QStringLiteral("INDEX"), QStringLiteral("DOBRO"), QString(), QString()});
        rs->setIndexName(QStringLiteral("INDEX"));
        QCOMPARE(rs->valueAt(0, 1).toString(), QStringLiteral("alfa"));

        // A new row takes its place in the order.
        rs->setIndexFieldNames(QStringLiteral("NOME"));
        add(*rs, 5, QStringLiteral("Beta"), "1");
        // In the case-sensitive order Alfa, Beta, Gama, alfa, beta, the new row is at position 1,
        // and the cursor stays on it.
        QCOMPARE(rs->recNo(), 1);
        QCOMPARE(rs->fieldByName(QStringLiteral("ID")).asInteger(), 5);

        // With the third argument true, "GAMA" matches Gama; without it, below, there is no match.
        QVERIFY(rs->locate(QStringLiteral("NOME"), {QStringLiteral("GAMA")}, true));
        QCOMPARE(rs->fieldByName(QStringLiteral("ID")).asInteger(), 4);
        QVERIFY(!rs->locate(QStringLiteral("NOME"), {QStringLiteral("GAMA")}));
        // The field names are separated by ';' and the values follow the same order. Only alfa
        // with PRECO 1 matches, which is ID 3 and not Alfa.
        QVERIFY(rs->locate(QStringLiteral("NOME;PRECO"), {QStringLiteral("alfa"), QStringLiteral("1")}));
        QCOMPARE(rs->fieldByName(QStringLiteral("ID")).asInteger(), 3);
        // With the fourth argument true, the prefix "gam" also matches Gama.
        QVERIFY(rs->locate(QStringLiteral("NOME"), {QStringLiteral("gam")}, true, true));

        const RecordSet::Bookmark b = rs->bookmark();
        rs->setIndexName(QString());
        rs->first();
        // The bookmark still finds ID 4 after the index change and the move to the first row.
        rs->gotoBookmark(b);
        QCOMPARE(rs->fieldByName(QStringLiteral("ID")).asInteger(), 4);
        rs->remove();
        // Once its row is removed, the bookmark is no longer valid, and going to it throws Erro.
        QVERIFY(!rs->bookmarkValid(b));
        QVERIFY_THROWS_EXCEPTION(Erro, rs->gotoBookmark(b));
    }

    // The grid sorts names on a case-insensitive key as a Brazilian reader
    // expects: case ignored, an accented letter among its plain letter
    // (accents only break ties), words equal but for case in the order they
    // came; a row posted afterwards goes to its place by the same rule.
    void caseInsensitiveKeysSortAsInPortuguese_data()
    {
        QTest::addColumn<QStringList>("nomes");
        QTest::addColumn<bool>("descendente");
        QTest::addColumn<QStringList>("ordem");
        // "Ação" comes before "acaso" because, with accents ignored, "acao" is compared with
        // "acas" and o sorts before s. "album" comes before "Álbum" because only the accent
        // separates them.
        QTest::newRow("accents among their letters")
            << QStringList{"Zebra", "Álbum", "Banca", "Ação", "album", "Éter", "acaso", "Ema"} << false
            << QStringList{"Ação", "acaso", "album", "Álbum", "Banca", "Ema", "Éter", "Zebra"};
        // Ignoring accents and case, the descending order is zebra, pao, ovo, otica, oasis.
        QTest::newRow("descending") << QStringList{"Ótica", "Zebra", "ovo", "Pão", "oásis"} << true
                                    << QStringList{"Zebra", "Pão", "ovo", "Ótica", "oásis"};
        // ALFA, alfa and Alfa arrived second, third and fourth, and they keep that order.
        QTest::newRow("case only keeps the order of arrival") << QStringList{"beta", "ALFA", "alfa", "Alfa", "Beta"} << false
                                                              << QStringList{"ALFA", "alfa", "Alfa", "beta", "Beta"};
    }

    void caseInsensitiveKeysSortAsInPortuguese()
    {
        QFETCH(QStringList, nomes);
        QFETCH(bool, descendente);
        QFETCH(QStringList, ordem);
        auto rs = make();
        for (int i = 0; i < nomes.size(); ++i) {
            add(*rs, i + 1, nomes[i], "1");
        }
        // NOME is passed as the descending field only for the descending row.
        rs->addIndex({QStringLiteral("INDEX"), QStringLiteral("NOME"), descendente ? QStringLiteral("NOME") : QString(),
                      QStringLiteral("NOME")});
        rs->setIndexName(QStringLiteral("INDEX"));
        QCOMPARE(names(*rs), ordem);
    }

    void aPostedRowTakesItsPortuguesePlace()
    {
        auto rs = make();
        for (const char *nome : {"Banca", "Zebra", "Árvore", "Cão"}) {
            // The IDs come out as 1 to 4, since recordCount grows with each add.
            add(*rs, rs->recordCount() + 1, QString::fromUtf8(nome), "1");
        }
        rs->addIndex({QStringLiteral("INDEX"), QStringLiteral("NOME"), QString(), QStringLiteral("NOME")});
        rs->setIndexName(QStringLiteral("INDEX"));
        // Rows posted after the index is set go straight to their place: "abaco" sorts before
        // "arvore", and "cabo" sorts before "cao" because b comes before o.
        add(*rs, 5, QStringLiteral("Ábaco"), "1");
        add(*rs, 6, QStringLiteral("cabo"), "1");
        QCOMPARE(names(*rs), (QStringList{"Ábaco", "Árvore", "Banca", "cabo", "Cão", "Zebra"}));
    }

    void navigationAndDisabledControls()
    {
        auto rs = make();
        for (int i = 1; i <= 5; ++i) {
            add(*rs, i, QString::number(i), "1");
        }
        QSignalSpy current(rs.get(), &RecordSet::currentChanged);
        QSignalSpy reset(rs.get(), &RecordSet::layoutReset);
        // While controls are disabled, moving the cursor emits no currentChanged. enableControls
        // then emits a single layoutReset.
        rs->disableControls();
        int visited = 0;
        for (rs->first(); !rs->eof(); rs->next()) {
            ++visited;
        }
        QCOMPARE(visited, 5);
        QCOMPARE(current.count(), 0); // nothing redrawn during the loop
        rs->enableControls();
        QCOMPARE(reset.count(), 1);
        rs->first();
        // prior on the first row sets bof, and recNo stays 0.
        rs->prior();
        QVERIFY(rs->bof());
        QCOMPARE(rs->recNo(), 0);
    }

    void filesRoundTrip_data()
    {
        QTest::addColumn<int>("formato");
        // The format is stored as an int in the data column and cast back in filesRoundTrip.
        QTest::newRow("xml") << int(FormatoArquivo::Xml);
        QTest::newRow("binary") << int(FormatoArquivo::Binario);
    }
    void filesRoundTrip()
    {
        QFETCH(int, formato);
        const auto f = static_cast<FormatoArquivo>(formato);
        auto rs = make();
        // The name mixes XML-special characters, a euro sign and a cedilla, and it is longer than
        // 10, so it is stored cut to 10 when posted. The price has 13 integer digits and 4
        // decimals.
        add(*rs, 1, QStringLiteral("Pão & \"€\" <ç>"), "1234567890123,4567");
        add(*rs, 2, QString(), "0");
        // The cursor is still on row 2, so that is the row whose DATA is set.
        rs->edit();
        rs->fieldByName(QStringLiteral("DATA")).setValue(QDate(2026, 12, 13));
        rs->post();

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("lista"));
        SalvarRegistros(*rs, file, f);

        RecordSet loaded(QStringLiteral("cdsLido"));
        // loaded declares no fields, so its fields come from the file alone, without the
        // calculated one.
        CarregarRegistros(loaded, file, f);
        QCOMPARE(loaded.fieldCount(), 4); // the calculated field is not saved
        QCOMPARE(loaded.recordCount(), 2);
        QCOMPARE(loaded.changeCount(), 0);
        QCOMPARE(loaded.fieldByName(QStringLiteral("NOME")).size(), 10);
        loaded.first();
        QCOMPARE(loaded.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Pão & \"€\" <ç>").left(10));
        QCOMPARE(loaded.fieldByName(QStringLiteral("PRECO")).asCurrency(), *Currency::parse(u"1234567890123.4567"));
        QVERIFY(loaded.fieldByName(QStringLiteral("DATA")).isNull());
        loaded.next();
        QVERIFY(loaded.fieldByName(QStringLiteral("NOME")).isNull());
        QCOMPARE(loaded.fieldByName(QStringLiteral("DATA")).asDate(), QDate(2026, 12, 13));

        // A damaged file is refused and says which.
        QFile damaged(file);
        QVERIFY(damaged.open(QIODevice::ReadWrite));
        // This writes "xx" over two bytes, at the start for XML and from offset 2 for binary,
        // without changing the file length.
        damaged.seek(f == FormatoArquivo::Xml ? 0 : 2);
        damaged.write("xx");
        damaged.close();
        try {
            // The error message must contain the path of the file that failed.
            CarregarRegistros(loaded, file, f);
            QFAIL("a damaged file was read");
        } catch (const Erro &e) {
            QVERIFY(e.message().contains(file));
        }
    }
};

// QTEST_GUILESS_MAIN runs the slots without a GUI. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstRecordSet)
#include "tst_recordset.moc"
