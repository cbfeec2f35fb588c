/*
 * Shows the program's notices and questions as modal Qt dialogs, parented to the given widget,
 * else the active window. mensagem builds a message box with only the buttons whose flags are set
 * in botoes and answers with the flag of the button clicked; entrada asks for one line of text.
 */
#include "widgets/CaixaMensagem.h"

#include <QApplication>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

int CaixaMensagem::mensagem(const QString &titulo, const QString &texto, Icone icone, int botoes)
{
    // Indexed by the integer value of icone, so this order must follow that of Icone.
    static const QMessageBox::Icon icons[] = {QMessageBox::NoIcon, QMessageBox::Information, QMessageBox::Warning,
                                              QMessageBox::Critical, QMessageBox::Question};
    // Texts written with carriage returns break lines like the others.
    QString corpo = texto;
    corpo.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QMessageBox box(icons[static_cast<int>(icone)], titulo, corpo, QMessageBox::NoButton,
                    m_parent ? m_parent : QApplication::activeWindow());
    struct B {
        int botao;
        QMessageBox::StandardButton standard;
        const char *text;
    };
    const B all[] = {{Sim, QMessageBox::Yes, "&Sim"},
                     {Nao, QMessageBox::No, "&Não"},
                     {Ok, QMessageBox::Ok, "OK"},
                     {Cancelar, QMessageBox::Cancel, "Cancelar"}};
    for (const B &b : all) {
        if (botoes & b.botao) {
            box.addButton(b.standard)->setText(QString::fromUtf8(b.text));
        }
    }
    // The box is as wide as its text; a short text under a longer title
    // ("Total Registro" over a count) would cut the title in the title bar.
    if (auto *grade = qobject_cast<QGridLayout *>(box.layout())) {
        QFont negrito = box.font();
        negrito.setBold(true);
        const int largura = QFontMetrics(negrito).horizontalAdvance(titulo) + 140; // icon and title-bar buttons
        // A zero-height spacer in a row of its own, spanning every column, holds the box at least
        // that wide.
        grade->addItem(new QSpacerItem(largura, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grade->rowCount(), 0, 1,
                       grade->columnCount());
    }
    box.exec();
    for (const B &b : all) {
        // Only offered buttons are compared, so a clicked button always answers with one of the
        // flags in botoes.
        if ((botoes & b.botao) && box.clickedButton() == box.button(b.standard)) {
            return b.botao;
        }
    }
    // No offered button was clicked (the box was closed another way): Cancelar when offered, else
    // Nao, else Ok, even when Ok was not offered.
    return (botoes & Cancelar) ? Cancelar : (botoes & Nao) ? Nao : Ok;
}

bool CaixaMensagem::entrada(const QString &titulo, const QString &rotulo, QString &valor)
{
    QInputDialog dialog(m_parent ? m_parent : QApplication::activeWindow());
    dialog.setWindowTitle(titulo);
    dialog.setLabelText(rotulo);
    dialog.setTextValue(valor);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Cancelar"));
    // On Cancel valor keeps what it held; only an accepted dialog writes the typed text back.
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    valor = dialog.textValue();
    return true;
}
