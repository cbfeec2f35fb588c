#include "TestDb.h"
#include "app/Ajuda.h"
#include "app/ConfigurarPermissao.h"
#include "app/Principal.h"
#include "app/Programa.h"
#include "data/Funcoes.h"
#include "data/ModuloDados.h"
#include "data/Permissoes.h"
#include "forms/Base.h"

#include <QAction>
#include <QFile>
#include <QHash>
#include <QKeySequence>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTest>

#include <memory>

// The table of functions against the windows the program builds: every
// action the table names is in its window with the table's key, every action
// that carries a key is the one its node in the permission tree names, a key
// is never given to two functions, and every window has its help page.

namespace {

const QString kRestrito = QStringLiteral("VTF_RESTRITO");

// The words of a caption, hint or node text, without accents, "&" and dots.
QSet<QString> palavras(QString texto)
{
    texto.remove(u'&');
    texto = texto.normalized(QString::NormalizationForm_D);
    texto.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9 ]")));
    QSet<QString> r;
    for (const QString &p : texto.toLower().split(u' ', Qt::SkipEmptyParts)) {
        r.insert(p);
    }
    return r;
}

// Whether `acao` is what a node reading `texto` says: every word of the node
// is in its caption or its hint (the frame's navigator actions have neither
// and go by their names).
bool eOQueONoDiz(const QAction *acao, const QString &texto)
{
    static const QHash<QString, QString> navegador = {{QStringLiteral("aInsert"), QStringLiteral("Inserir")},
                                                      {QStringLiteral("aUpdate"), QStringLiteral("Alterar")},
                                                      {QStringLiteral("aDelete"), QStringLiteral("Deletar")}};
    if (navegador.contains(acao->objectName())) {
        return navegador.value(acao->objectName()) == texto;
    }
    const QSet<QString> no = palavras(texto);
    return palavras(acao->text()).contains(no) || palavras(acao->toolTip()).contains(no);
}

// The window that owns an action (actions of a window held by another are
// the inner window's).
const QObject *donoDe(const QAction *a)
{
    for (const QObject *o = a->parent(); o; o = o->parent()) {
        if (qobject_cast<const TfBase *>(o)) {
            return o;
        }
    }
    return nullptr;
}

QString caminho(const permissao::Arvore &a, int i)
{
    QStringList partes;
    for (; i >= 0; i = a.no(i).pai) {
        partes.prepend(a.no(i).texto);
    }
    return partes.join(QStringLiteral(" > "));
}

} // namespace

class TstFuncoes : public testdb::Banco
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(criarBanco(QStringLiteral("tst_funcoes")));
        instalarFabricaJanelas(&janelasDoPrograma());
        TfBase::configurarPermissao() = [](TfBase &janela) { ConfigurarPermissao(janela.dm(), janela); };
    }

    void cleanupTestCase()
    {
        TfBase::configurarPermissao() = nullptr;
        apagarBanco();
    }

    // A key governs one function: no two nodes of the tree share one, and
    // every key has its flag in PERMITE. The keys that had no node have one.
    void umaChaveUmNo()
    {
        permissao::Arvore a;
        a.construir(m_dm.Conexao());
        QHash<int, QString> vistos;
        for (int i = 0; i < a.nos().size(); ++i) {
            const permissao::No &no = a.no(i);
            if (no.tipo != permissao::No::Tipo::Programa) {
                continue;
            }
            QVERIFY2(no.chave >= 1 && no.chave <= permissao::kFlags, qPrintable(caminho(a, i)));
            QVERIFY2(!vistos.contains(no.chave),
                     qPrintable(QStringLiteral("%1: %2 e %3").arg(no.chave).arg(vistos.value(no.chave), caminho(a, i))));
            vistos.insert(no.chave, caminho(a, i));
        }
        const QList<QPair<QStringList, int>> novos = {
            {{"Menu", "Arquivo", "Configurar Sistema", "Rota"}, 122},
            {{"Menu", "Arquivo", "Banco Dados", "Start"}, 172},
            {{"Menu", "Arquivo", "Banco Dados", "Sweep"}, 171},
            {{"Menu", "Arquivo", "Configurar Impressão Bobina"}, 170},
            {{"Menu", "Cadastro", "Genérico", "Pesquisa"}, 492},
            {{"Menu", "Cadastro", "Cliente", "Etiqueta"}, 519},
            {{"Menu", "Cadastro", "Cliente", "Exportar"}, 520},
        };
        for (const auto &[c, chave] : novos) {
            const int i = a.encontrar(c);
            QVERIFY2(i >= 0, qPrintable(c.join(u'>')));
            QCOMPARE(a.no(i).chave, chave);
        }
        // "Banco Dados" has no key of its own: a node without a box.
        QVERIFY(!a.no(a.encontrar({"Menu", "Arquivo", "Banco Dados"})).temCaixa());
    }

    void janelas_data()
    {
        QTest::addColumn<QString>("janela");
        for (const funcoes::Janela &j : funcoes::janelas()) {
            QTest::newRow(j.janela) << QString::fromLatin1(j.janela);
        }
        QTest::newRow("fPrincipal") << QStringLiteral("fPrincipal");
    }

    // Each window, shown to a user whose PERMITE denies everything: the
    // actions the table lists are there with their keys and denied, and
    // every action denied is the one its node names.
    void janelas()
    {
        QFETCH(QString, janela);
        m_dm.Conexao().execute(QStringLiteral("UPDATE OR INSERT INTO PERMISSAO (USUARIO, PERMITE) VALUES (:U, :P) "
                                              "MATCHING (USUARIO)"),
                               {{QStringLiteral("U"), kRestrito}, {QStringLiteral("P"), permissao::Nenhuma()}});
        m_dm.Conexao().commit();
        const QString usuario = m_dm.sessao.Usuario;
        m_dm.sessao.Usuario = kRestrito;
        const auto devolver = qScopeGuard([&] { m_dm.sessao.Usuario = usuario; });

        std::unique_ptr<TfBase> w;
        if (janela == QLatin1String("fPrincipal")) {
            w = std::make_unique<TfPrincipal>(m_dm);
        } else {
            w.reset(janelasDoPrograma().criar(janela, m_dm));
        }
        if (!w) {
            // The listing report is made by the registration windows for
            // their rows, never by name.
            QCOMPARE(janela, QStringLiteral("fRelatorio"));
            return;
        }
        QCOMPARE(w->objectName(), janela);
        w->setModal(false);
        w->show();
        QCOMPARE(w->helpContext(), funcoes::ajuda(janela));

        // The table's actions are there, with its keys, denied.
        if (const funcoes::Janela *j = funcoes::janela(janela)) {
            for (const funcoes::Acao &a : j->acoes) {
                if (!a.acao) {
                    continue;
                }
                auto *acao = w->findChild<QAction *>(QString::fromLatin1(a.acao));
                QVERIFY2(acao, a.acao);
                QCOMPARE(acao->property("tag").toInt(), a.chave);
                QVERIFY2(acao->property("negada").toBool(), a.acao);
                QVERIFY2(eOQueONoDiz(acao, QString::fromUtf8(a.texto)), a.acao);
            }
        }
        // Every action with a key is the one its node names, and one key
        // governs actions of one name only.
        permissao::Arvore arvore;
        arvore.construir(m_dm.Conexao());
        QHash<int, QString> textoDaChave;
        for (const permissao::No &no : arvore.nos()) {
            if (no.tipo == permissao::No::Tipo::Programa) {
                textoDaChave.insert(no.chave, no.texto);
            }
        }
        QHash<int, QString> nomeDaChave;
        for (QAction *a : w->findChildren<QAction *>()) {
            const int chave = a->property("tag").toInt();
            if (chave <= 0 || donoDe(a) != w.get()) {
                continue;
            }
            const QString nome = a->objectName();
            QVERIFY2(a->property("negada").toBool(), qPrintable(nome));
            QVERIFY2(textoDaChave.contains(chave), qPrintable(QStringLiteral("%1: %2").arg(nome).arg(chave)));
            QVERIFY2(nomeDaChave.value(chave, nome) == nome,
                     qPrintable(QStringLiteral("%1 e %2: %3").arg(nomeDaChave.value(chave), nome).arg(chave)));
            nomeDaChave.insert(chave, nome);
            // A picker or report action carries the key of the main-window
            // entry of its name: its shortcut or its words say so.
            const funcoes::Entrada *e = funcoes::entrada(nome);
            const bool daEntrada = e && e->chave == chave && janela != QLatin1String("fPrincipal");
            const bool atalho = daEntrada && !a->shortcut().isEmpty() && a->shortcut() == QKeySequence(e->teclas);
            QVERIFY2(atalho || eOQueONoDiz(a, textoDaChave.value(chave)) || janela == QLatin1String("fPrincipal"),
                     qPrintable(QStringLiteral("%1 (%2) não é \"%3\"").arg(nome).arg(chave).arg(textoDaChave.value(chave))));
        }
        w->hide();
    }

    // Every window's help context has its page among those shipped.
    void ajuda()
    {
        for (const funcoes::Janela &j : funcoes::janelas()) {
            const QString pagina = funcoes::paginaAjuda(funcoes::ajuda(QString::fromLatin1(j.janela)));
            QVERIFY2(QFile::exists(QStringLiteral(":/ajuda/") + pagina), qPrintable(pagina));
            QCOMPARE(TfAjuda::pagina(j.chave).fileName(), pagina);
        }
        QCOMPARE(funcoes::paginaAjuda(1), QStringLiteral("index.html"));
    }
};

QTEST_MAIN(TstFuncoes)
#include "tst_funcoes.moc"
