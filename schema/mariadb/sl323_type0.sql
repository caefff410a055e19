-- The SL 323-2005 tables of database type 0 (TYPE=0) on MariaDB:
-- the ministry's standard layout.
-- The names carry no owner: the tables go into the database of the
-- session, and PRENAME names that database.
-- For example:
--   mariadb -e "CREATE DATABASE wds CHARACTER SET utf8mb4" && mariadb wds < schema/mariadb/sl323_type0.sql
-- Generated from sl323/standard_tables.cpp by sl323schema (schemagen/);
-- bash scripts/schema writes it again. Change the source, not this file.

CREATE TABLE ST_STBPRP_B (
  STCD char(8) COLLATE utf8mb4_bin NOT NULL,
  STNM varchar(30),
  RVNM varchar(30),
  HNNM varchar(30),
  BSNM varchar(30),
  LGTD numeric(10,6),
  LTTD numeric(10,6),
  STLC varchar(50),
  ADDVCD char(6) COLLATE utf8mb4_bin,
  DTMNM varchar(16),
  DTMEL numeric(7,3),
  DTPR numeric(7,3),
  STTP char(2) COLLATE utf8mb4_bin,
  FRGRD char(1) COLLATE utf8mb4_bin,
  ESSTYM char(6) COLLATE utf8mb4_bin,
  BGFRYM char(6) COLLATE utf8mb4_bin,
  ATCUNIT varchar(20),
  ADMAUTH varchar(20),
  LOCALITY varchar(10),
  STBK char(1) COLLATE utf8mb4_bin,
  STAZT numeric(4),
  DSTRVM numeric(6,1),
  DRNA numeric(7),
  PHCD char(6) COLLATE utf8mb4_bin,
  USFL char(1) COLLATE utf8mb4_bin,
  COMMENTS varchar(200),
  MODITIME datetime,
  PRIMARY KEY (STCD)
) DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

CREATE TABLE ST_PPTN_R (
  STCD char(8) COLLATE utf8mb4_bin NOT NULL,
  TM datetime NOT NULL,
  DRP numeric(5,1),
  INTV numeric(5,2),
  PDR numeric(5,2),
  DYP numeric(5,1),
  WTH char(1) COLLATE utf8mb4_bin,
  PRIMARY KEY (STCD,TM)
) DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

CREATE TABLE ST_RIVER_R (
  STCD char(8) COLLATE utf8mb4_bin NOT NULL,
  TM datetime NOT NULL,
  Z numeric(7,3),
  Q numeric(9,3),
  XSA numeric(9,3),
  XSAVV numeric(5,3),
  XSMXV numeric(5,3),
  FLWCHRCD char(1) COLLATE utf8mb4_bin,
  WPTN char(1) COLLATE utf8mb4_bin,
  MSQMT char(1) COLLATE utf8mb4_bin,
  MSAMT char(1) COLLATE utf8mb4_bin,
  MSVMT char(1) COLLATE utf8mb4_bin,
  PRIMARY KEY (STCD,TM)
) DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

CREATE TABLE ST_RSVR_R (
  STCD char(8) COLLATE utf8mb4_bin NOT NULL,
  TM datetime NOT NULL,
  RZ numeric(7,3),
  INQ numeric(9,3),
  W numeric(9,3),
  BLRZ numeric(7,3),
  OTQ numeric(9,3),
  RWCHRCD char(1) COLLATE utf8mb4_bin,
  RWPTN char(1) COLLATE utf8mb4_bin,
  INQDR numeric(5),
  MSQMT char(1) COLLATE utf8mb4_bin,
  PRIMARY KEY (STCD,TM)
) DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

CREATE TABLE ST_PUMP_R (
  STCD char(8) COLLATE utf8mb4_bin NOT NULL,
  TM datetime NOT NULL,
  PPUPZ numeric(7,3),
  PPDWZ numeric(7,3),
  OMCN numeric(3),
  OMPWR numeric(5),
  PMPQ numeric(9,3),
  PPWCHRCD char(1) COLLATE utf8mb4_bin,
  PPUPWPTN char(1) COLLATE utf8mb4_bin,
  PPDWWPTN char(1) COLLATE utf8mb4_bin,
  MSQMT char(1) COLLATE utf8mb4_bin,
  PDCHCD char(1) COLLATE utf8mb4_bin,
  PRIMARY KEY (STCD,TM)
) DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

CREATE TABLE ST_WAS_R (
  STCD char(8) COLLATE utf8mb4_bin NOT NULL,
  TM datetime NOT NULL,
  UPZ numeric(7,3),
  DWZ numeric(7,3),
  TGTQ numeric(9,3),
  SWCHRCD char(1) COLLATE utf8mb4_bin,
  SUPWPTN char(1) COLLATE utf8mb4_bin,
  SDWWPTN char(1) COLLATE utf8mb4_bin,
  MSQMT char(1) COLLATE utf8mb4_bin,
  PRIMARY KEY (STCD,TM)
) DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;
