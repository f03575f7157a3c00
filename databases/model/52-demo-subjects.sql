/* Demo links between units of one subject, made from either end, so that the subjects
   tree shows every kind of unit link: links inside mathematics of the exemplary
   programme (one of them from the regional unit about old measures). */
EXECUTE PROCEDURE KRV3_ADDDEDELINK(2026, 2024);
EXECUTE PROCEDURE KRV3_ADDDEDELINK(2027, 2026);
EXECUTE PROCEDURE KRV3_ADDDEDELINK(2191, 2026);
EXECUTE PROCEDURE KRV3_ADDDEDELINK(2034, 2191);
