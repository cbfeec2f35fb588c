#pragma once

#include <QString>

// Every message box and question of the program goes through this interface:
// the program shows real boxes, tests answer them.
class Prompt
{
public:
    enum class Icone { Nenhum, Informacao, Aviso, Erro, Pergunta };
    enum Botao { Ok = 0x1, Cancelar = 0x2, Sim = 0x4, Nao = 0x8 };

    virtual ~Prompt() = default;

    // Shows `texto` with `titulo` and the given buttons; returns the button chosen
    // (Cancelar, or Nao when there is no Cancelar, for a box closed otherwise).
    virtual int mensagem(const QString &titulo, const QString &texto, Icone icone, int botoes) = 0;

    // An input box: true with the typed text in `valor` on OK.
    virtual bool entrada(const QString &titulo, const QString &rotulo, QString &valor)
    {
        Q_UNUSED(titulo);
        Q_UNUSED(rotulo);
        Q_UNUSED(valor);
        return false;
    }

    // The standard error box.
    void erro(const QString &texto) { mensagem(QStringLiteral("Erro"), texto, Icone::Erro, Ok); }
    void aviso(const QString &titulo, const QString &texto) { mensagem(titulo, texto, Icone::Aviso, Ok); }
    void informacao(const QString &titulo, const QString &texto) { mensagem(titulo, texto, Icone::Informacao, Ok); }
};
