/* Demo additions that let the core and results windows show every kind of row: core
   links of a regional and of a school unit, a regional subject result tied to a core
   subject, and planned results of both requirement groups and of a regional level
   linked to one result. */

/* a regional unit of system 1 linked to a core element */
EXECUTE PROCEDURE KRV3_ADDDECORELINK(3026, 2191);

/* a school unit of system 2 linked to a core element */
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE DE INTEGER;
BEGIN
  SELECT d.ID FROM KRV3_DE d JOIN KRV3_EDUTREE t ON t.ID = d.TREEID JOIN KRV3_EDUTREE r ON r.ID = t.ROOTID
    WHERE r.METAPROGRAMID = 2 AND d.NAME = 'Логические задачи и головоломки' INTO :DE;
  EXECUTE PROCEDURE KRV3_ADDDECORELINK(3019, :DE);
END^
SET TERM ; ^

/* a regional result of mathematics tied to the core subject */
EXECUTE PROCEDURE KRV3_STUDYRES_IU(6016, 'знание старинных русских мер и умение переводить их в современные единицы', 3, 3, 3012, 1004, NULL, 1, 2, NULL, 1);
EXECUTE PROCEDURE KRV3_ADDVPTGSRLINK(5225, 6016);

/* planned results of the second requirement group and of a regional level */
EXECUTE PROCEDURE KRV3_ADDVPTGSRLINK(5207, 6010);
EXECUTE PROCEDURE KRV3_ADDVPTGSRLINK(5208, 6010);
EXECUTE PROCEDURE KRV3_ADDVPTGSRLINK(5225, 6009);
