/* Reads of the extracurricular-study catalogue: the directions with their activities, how
   many curricula use each, and which curricula those are. A direction counts as used by a
   curriculum that includes any of its activities; a curriculum is counted once however
   many of a direction's activities it includes. */

SET TERM ^ ;

/* The directions by position; a direction counts its activities. */
CREATE PROCEDURE KRV3_GETEXTRASTUDYTYPES
RETURNS (ID INTEGER, NAME VARCHAR(2000), POSNUM INTEGER, USEDCOUNT INTEGER, CHILDCOUNT INTEGER) AS
BEGIN
  FOR SELECT t.ID, t.NAME, t.POSNUM,
             (SELECT COUNT(DISTINCT u.PLANID) FROM KRV3_PLANEXTRASTUDY u
                JOIN KRV3_EXTRASTUDY e ON e.ID = u.EXTRASTUDYID
               WHERE e.EXTRASTUDYTYPE = t.ID),
             (SELECT COUNT(*) FROM KRV3_EXTRASTUDY e WHERE e.EXTRASTUDYTYPE = t.ID)
      FROM KRV3_EXTRASTUDYTYPES t
      ORDER BY t.POSNUM, t.ID
      INTO :ID, :NAME, :POSNUM, :USEDCOUNT, :CHILDCOUNT
  DO SUSPEND;
END^

/* The activities of a direction (ITEMTYPE 33) by number. */
CREATE PROCEDURE KRV3_GETEXTRASTUDY (PARENTID INTEGER)
RETURNS (ID INTEGER, NAME VARCHAR(2000), NUM INTEGER, USEDCOUNT INTEGER, ITEMTYPE SMALLINT,
         EXTRASTUDYTYPE INTEGER) AS
BEGIN
  ITEMTYPE = 33;
  FOR SELECT e.ID, e.NAME, e.NUM, e.EXTRASTUDYTYPE,
             (SELECT COUNT(*) FROM KRV3_PLANEXTRASTUDY u WHERE u.EXTRASTUDYID = e.ID)
      FROM KRV3_EXTRASTUDY e
      WHERE e.EXTRASTUDYTYPE = :PARENTID
      ORDER BY e.NUM, e.ID
      INTO :ID, :NAME, :NUM, :EXTRASTUDYTYPE, :USEDCOUNT
  DO SUSPEND;
END^

/* The curricula that use a direction (ITEMTYPE 1) or an activity (ITEMTYPE 2), each once,
   with the educational system each belongs to. */
CREATE PROCEDURE KRV3_GETEXTRASTUDYUSE (ID INTEGER, ITEMTYPE INTEGER)
RETURNS (METAPROGRAMID INTEGER, METAPROGRAMNAME VARCHAR(2000), PLANID INTEGER, PLANNAME VARCHAR(2000)) AS
BEGIN
  FOR SELECT m.ID, m.NAME, p.ID, p.NAME
      FROM KRV3_PLANS p
      JOIN KRV3_METAPROGRAMS m ON m.ID = p.METAPROGRAMID
      WHERE EXISTS (SELECT 1 FROM KRV3_PLANEXTRASTUDY u
                      JOIN KRV3_EXTRASTUDY e ON e.ID = u.EXTRASTUDYID
                     WHERE u.PLANID = p.ID
                       AND ((:ITEMTYPE = 1 AND e.EXTRASTUDYTYPE = :ID) OR (:ITEMTYPE = 2 AND e.ID = :ID)))
      ORDER BY m.NAME, p.NAME, p.ID
      INTO :METAPROGRAMID, :METAPROGRAMNAME, :PLANID, :PLANNAME
  DO SUSPEND;
END^

SET TERM ; ^
