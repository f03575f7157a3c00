-- The role every connection of the health program names.
CREATE ROLE VITAROLE;
GRANT VITAROLE TO SYSDBA;
