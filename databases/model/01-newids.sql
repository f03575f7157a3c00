/* Identifiers the generator procedures handed to a program and that no row holds yet.
   An insert-or-update procedure creates a row only for such an identifier (or for a
   NULL one it takes itself): an edit of a row that another workstation deleted finds
   its identifier neither in the table nor here and is refused instead of re-creating it. */
CREATE TABLE KRV3_NEWIDS (
  GEN  VARCHAR(31) NOT NULL,
  ID   INTEGER NOT NULL,
  CONSTRAINT PK_KRV3_NEWIDS PRIMARY KEY (GEN, ID)
);
COMMIT;
