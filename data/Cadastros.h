#pragma once

#include <QString>

class RecordSet;

// Look-ups of an address by postal code (CEP) and of a company by its tax
// number (CNPJ) in public web services, for the customer, seller and
// supplier windows. The look-ups return what they found; asking the user and
// the clipboard are the window's part.

// Hosts of the services, from the user's settings ("Servicos/CEP",
// "Servicos/CNPJ"), an http(s) address without a trailing slash; the public
// services when unset or unusable.
QString HostCEP();
QString HostCNPJ();

struct EnderecoCEP {
    QString texto;      // the answer for the clipboard: no quotes, commas nor braces
    QString logradouro; // at most 40 characters
    QString bairro;     // at most 20
    QString localidade; // at most 30
    QString uf;

    // "Logradouro: …", "Bairro: …", "Cidade: …", "UF: …" (CR LF between).
    QString pergunta() const;
};

struct EmpresaCNPJ {
    QString texto;       // the answer for the clipboard: no quotes, commas, braces nor brackets
    QString nome;        // company name, at most 30
    QString fantasia;    // trade name (30 for sellers)
    QString logradouro;  // at most 40
    QString numero;      // at most 5
    QString complemento; // (30 for sellers)
    QString bairro;      // at most 20
    QString municipio;   // at most 30
    QString uf;
    QString cep; // digits only

    QString pergunta() const;
};

// Throws Erro "Informar CEP com 8 dígitos" before any request when the text
// does not hold exactly 8 digits, and "Não encontrou CEP: " + digits when the
// service gives nothing or an answer holding "erro".
EnderecoCEP ConsultarCEP(const QString &cep);
// Throws Erro "Informar CNPJ com 14 dígitos" and "Não encontrou CNPJ: " +
// digits likewise ("ERROR" marks a failed query). `cortarTudo` also cuts the
// trade name and the complement to 30.
EmpresaCNPJ ConsultarCNPJ(const QString &cnpj, bool cortarTudo = false);

// Put the current row in edit mode (unless already editing or inserting) and
// set the fields from the non-empty values; nothing is posted.
void AplicarCEP(RecordSet &rs, const EnderecoCEP &e);
void AplicarCNPJ(RecordSet &rs, const EmpresaCNPJ &e);

// Body of the e-mail to a list: greeting, empty line, message, empty line,
// "------------" and the shop's name (LF between lines).
QString CorpoEmail(const QString &saudacao, const QString &mensagem, const QString &loja);
