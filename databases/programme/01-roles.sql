-- The role every connection of the programme assembler names.
CREATE ROLE KRV_ROLE;
GRANT KRV_ROLE TO SYSDBA;
