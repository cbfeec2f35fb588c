/*
   Velto initial data.

   Rows with fixed keys that the program relies on: the payment kinds 1 to 8 of
   the counter sale, the anonymous consumer (customer 1), the configuration row
   (ID 1), the seller row of the administrator and one default row in each product
   catalogue. Each sequence is then moved past the keys used here (in Firebird 3
   RESTART WITH n makes the next value n + 1).
*/

/* Payment kinds of the counter sale, ID and CODIGO fixed. */
INSERT INTO HISTORICO (ID, CODIGO, NOME, CREDITO_DEBITO) VALUES (1, 1, 'Dinheiro', 'C');
INSERT INTO HISTORICO (ID, CODIGO, NOME, CREDITO_DEBITO) VALUES (2, 2, 'Cheque', 'C');
INSERT INTO HISTORICO (ID, CODIGO, NOME, CREDITO_DEBITO) VALUES (3, 3, 'Visa', 'C');
INSERT INTO HISTORICO (ID, CODIGO, NOME, CREDITO_DEBITO) VALUES (4, 4, 'Mastercard', 'C');
INSERT INTO HISTORICO (ID, CODIGO, NOME, CREDITO_DEBITO) VALUES (5, 5, 'Convênio 1', 'C');
INSERT INTO HISTORICO (ID, CODIGO, NOME, CREDITO_DEBITO) VALUES (6, 6, 'Convênio 2', 'C');
INSERT INTO HISTORICO (ID, CODIGO, NOME, CREDITO_DEBITO) VALUES (7, 7, 'Convênio 3', 'C');
INSERT INTO HISTORICO (ID, CODIGO, NOME, CREDITO_DEBITO) VALUES (8, 8, 'Fiado', 'D');
ALTER SEQUENCE SEQ_HISTORICO RESTART WITH 8;

/* Anonymous customer of counter sales without a chosen customer. */
INSERT INTO CLIENTE (ID, CODIGO, NOME, UF, IE, ATIVO, NASCIMENTO, CADASTRO, PAGAMENTO, LIMITE, SALDO)
VALUES (1, 1, 'Consumidor', 'SP', 'ISENTO', 'S', CURRENT_DATE, CURRENT_DATE, CURRENT_DATE, 0, 0);
ALTER SEQUENCE SEQ_CLIENTE RESTART WITH 1;

/* The administrator logs in as SYSDBA and needs a seller of that name. */
INSERT INTO VENDEDOR (ID, CODIGO, NOME, UF, IE, ATIVO, NASCIMENTO, CADASTRO, PAGAMENTO, COMISSAO)
VALUES (1, 1, 'SYSDBA', 'SP', 'ISENTO', 'S', CURRENT_DATE, CURRENT_DATE, CURRENT_DATE, 0);
ALTER SEQUENCE SEQ_VENDEDOR RESTART WITH 1;

/* Default catalogue rows for products that are not classified yet. */
INSERT INTO ASSUNTO (ID, CODIGO, NOME) VALUES (1, 1, 'Revista');
ALTER SEQUENCE SEQ_ASSUNTO RESTART WITH 1;

INSERT INTO EDITORA (ID, CODIGO, NOME) VALUES (1, 1, 'Diversas');
ALTER SEQUENCE SEQ_EDITORA RESTART WITH 1;

INSERT INTO AUTOR (ID, CODIGO, NOME) VALUES (1, 1, 'Diversos');
ALTER SEQUENCE SEQ_AUTOR RESTART WITH 1;

INSERT INTO GRUPO (ID, CODIGO, NOME) VALUES (1, 1, 'Diversos');
ALTER SEQUENCE SEQ_GRUPO RESTART WITH 1;

/* The single configuration row. */
INSERT INTO CONFIGURAR (ID, NOME_BANCA, FECHAR_NOTA, FECHAR_CE, DICAS, EXPURGO, VERSAO_BANCO_DADOS,
                        ETIQUETA_MARGEM_ESQUERDA, ETIQUETA_MARGEM_DIREITA,
                        ETIQUETA_MARGEM_SUPERIOR, ETIQUETA_MARGEM_INFERIOR,
                        ETIQUETA_LARGURA, ETIQUETA_ALTURA, ETIQUETA_ESPACO, ETIQUETA_FONTE)
VALUES (1, 'Banca Velto', 'S', 'S', 'S', 'N', 1,
        0, 0,
        0, 0,
        0, 0, 0, 0);
ALTER SEQUENCE SEQ_CONFIGURAR RESTART WITH 1;
