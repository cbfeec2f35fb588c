/*
   Velto database structure, version 3: the names and titles people search for
   take the collation WIN_PTBR (first of two steps; 004_nomes_ptbr_troca.sql
   finishes). New databases have it from 001_schema.sql already; on them both
   steps go through the same motions on the few rows of the initial data.

   Firebird cannot change the collation of a column in place, so each column
   gets a twin with the collation (NOME_PTBR, TITULO_CAPA_PTBR), the next
   script copies the values into it and puts it in the old column's place.
   A column cannot be filled in the transaction that made it, hence two
   scripts.

   The audit triggers of these tables are stopped until the next script has
   copied the values, so that the copy does not write an audit row for every
   product and edition. The next script starts them again.
*/

ALTER TABLE ASSUNTO ADD NOME_PTBR VARCHAR(30) COLLATE WIN_PTBR;
ALTER TABLE AUTOR ADD NOME_PTBR VARCHAR(30) COLLATE WIN_PTBR;
ALTER TABLE EDITORA ADD NOME_PTBR VARCHAR(30) COLLATE WIN_PTBR;
ALTER TABLE GRUPO ADD NOME_PTBR VARCHAR(30) COLLATE WIN_PTBR;
ALTER TABLE HISTORICO ADD NOME_PTBR VARCHAR(30) COLLATE WIN_PTBR;
ALTER TABLE FORNECEDOR ADD NOME_PTBR VARCHAR(30) COLLATE WIN_PTBR;
ALTER TABLE CLIENTE ADD NOME_PTBR VARCHAR(30) COLLATE WIN_PTBR;
ALTER TABLE VENDEDOR ADD NOME_PTBR VARCHAR(30) COLLATE WIN_PTBR;
ALTER TABLE PRODUTO ADD NOME_PTBR VARCHAR(30) COLLATE WIN_PTBR;
ALTER TABLE EDICAO ADD TITULO_CAPA_PTBR VARCHAR(30) COLLATE WIN_PTBR;

ALTER TRIGGER TR_AUDIT_ASSUNTO INACTIVE;
ALTER TRIGGER TR_AUDIT_AUTOR INACTIVE;
ALTER TRIGGER TR_AUDIT_EDITORA INACTIVE;
ALTER TRIGGER TR_AUDIT_GRUPO INACTIVE;
ALTER TRIGGER TR_AUDIT_HISTORICO INACTIVE;
ALTER TRIGGER TR_AUDIT_FORNECEDOR INACTIVE;
ALTER TRIGGER TR_AUDIT_CLIENTE INACTIVE;
ALTER TRIGGER TR_AUDIT_VENDEDOR INACTIVE;
ALTER TRIGGER TR_AUDIT_PRODUTO INACTIVE;
ALTER TRIGGER TR_AUDIT_EDICAO INACTIVE;
