/*
   Velto database structure, version 6: the SMTP password moves from
   CONFIGURAR, which every user reads, to CONFIGURAR_SMTP (version 5), as it
   was stored (Base64 of its UTF-8 bytes: an encoding, not a protection).
*/

INSERT INTO CONFIGURAR_SMTP (ID, SENHA)
  SELECT 1, SENHA FROM CONFIGURAR WHERE ID = 1 AND SENHA IS NOT NULL;
UPDATE CONFIGURAR SET SENHA = NULL WHERE SENHA IS NOT NULL;
