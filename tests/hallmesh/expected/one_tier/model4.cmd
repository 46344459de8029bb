New Name 'law' Model 1 File law.rdb  Return 
Mesh Node   111
Position  .000E+00 -.800E+01  .800E+01 Return
 Return

Mesh Node   112
Position  .000E+00  .800E+01  .800E+01 Return
 Return

Mesh Node   121
Position  .200E+02 -.800E+01  .000E+00 Return
 Return

Mesh Node   122
Position  .200E+02  .800E+01  .000E+00 Return
 Return

Mesh Element   1  Connectivity   111, 112, 122, 121  Return  Return

Mesh Node   211
Position  .200E+02 -.800E+01  .000E+00 Return
 Return

Mesh Node   212
Position  .200E+02  .800E+01  .000E+00 Return
 Return

Mesh Node   221
Position  .230E+02 -.800E+01  .000E+00 Return
 Return

Mesh Node   222
Position  .230E+02  .800E+01  .000E+00 Return
 Return

Mesh Element   2  Connectivity   211, 212, 222, 221  Return  Return

Mesh Node   311
Position  .230E+02 -.800E+01  .000E+00 Return
 Return

Mesh Node   312
Position  .230E+02  .800E+01  .000E+00 Return
 Return

Mesh Node   321
Position  .230E+02 -.800E+01  .800E+00 Return
 Return

Mesh Node   322
Position  .230E+02  .800E+01  .800E+00 Return
 Return

Mesh Element   3  Connectivity   311, 312, 322, 321  Return  Return

Mesh Node   411
Position  .230E+02 -.800E+01  .800E+00 Return
 Return

Mesh Node   412
Position  .230E+02  .800E+01  .800E+00 Return
 Return

Mesh Node   421
Position  .290E+02 -.800E+01  .800E+00 Return
 Return

Mesh Node   422
Position  .290E+02  .800E+01  .800E+00 Return
 Return

Mesh Element   4  Connectivity   411, 412, 422, 421  Return  Return

Mesh Node   511
Position  .290E+02 -.800E+01  .800E+00 Return
 Return

Mesh Node   512
Position  .290E+02  .800E+01  .800E+00 Return
 Return

Mesh Node   521
Position  .290E+02 -.800E+01  .110E+02 Return
 Return

Mesh Node   522
Position  .290E+02  .800E+01  .110E+02 Return
 Return

Mesh Element   5  Connectivity   511, 512, 522, 521  Return  Return

Mesh Node   611
Position  .000E+00 -.800E+01  .800E+01 Return
 Return

Mesh Node   612
Position  .000E+00  .800E+01  .800E+01 Return
 Return

Mesh Node   621
Position  .000E+00 -.800E+01  .110E+02 Return
 Return

Mesh Node   622
Position  .000E+00  .800E+01  .110E+02 Return
 Return

Mesh Element   6  Connectivity   611, 612, 622, 621  Return  Return

Mesh Node   711
Position  .230E+02 -.800E+01  .800E+00 Return
 Return

Mesh Node   712
Position  .230E+02 -.800E+01  .110E+02 Return
 Return

Mesh Node   721
Position  .290E+02 -.800E+01  .800E+00 Return
 Return

Mesh Node   722
Position  .290E+02 -.800E+01  .110E+02 Return
 Return

Mesh Element   7  Connectivity   711, 712, 722, 721  Return  Return

Mesh Node   811
Position  .230E+02  .800E+01  .800E+00 Return
 Return

Mesh Node   812
Position  .230E+02  .800E+01  .110E+02 Return
 Return

Mesh Node   821
Position  .290E+02  .800E+01  .800E+00 Return
 Return

Mesh Node   822
Position  .290E+02  .800E+01  .110E+02 Return
 Return

Mesh Element   8  Connectivity   811, 812, 822, 821  Return  Return

Mesh Node   911
Position  .200E+02 -.800E+01  .000E+00 Return
 Return

Mesh Node   912
Position  .200E+02 -.800E+01  .110E+02 Return
 Return

Mesh Node   921
Position  .230E+02 -.800E+01  .000E+00 Return
 Return

Mesh Node   922
Position  .230E+02 -.800E+01  .110E+02 Return
 Return

Mesh Element   9  Connectivity   911, 912, 922, 921  Return  Return

Mesh Node  1011
Position  .200E+02  .800E+01  .000E+00 Return
 Return

Mesh Node  1012
Position  .200E+02  .800E+01  .110E+02 Return
 Return

Mesh Node  1021
Position  .230E+02  .800E+01  .000E+00 Return
 Return

Mesh Node  1022
Position  .230E+02  .800E+01  .110E+02 Return
 Return

Mesh Element  10  Connectivity  1011,1012,1022,1021  Return  Return

Mesh Node  1111
Position  .000E+00 -.800E+01  .800E+01 Return
 Return

Mesh Node  1112
Position  .000E+00 -.800E+01  .110E+02 Return
 Return

Mesh Node  1121
Position  .200E+02 -.800E+01  .000E+00 Return
 Return

Mesh Node  1122
Position  .200E+02 -.800E+01  .110E+02 Return
 Return

Mesh Element  11  Connectivity  1111,1112,1122,1121  Return  Return

Mesh Node  1211
Position  .000E+00  .800E+01  .800E+01 Return
 Return

Mesh Node  1212
Position  .000E+00  .800E+01  .110E+02 Return
 Return

Mesh Node  1221
Position  .200E+02  .800E+01  .000E+00 Return
 Return

Mesh Node  1222
Position  .200E+02  .800E+01  .110E+02 Return
 Return

Mesh Element  12  Connectivity  1211,1212,1222,1221  Return  Return

Mesh Node  1311
Position  .000E+00 -.800E+01  .110E+02 Return
 Return

Mesh Node  1312
Position  .000E+00  .800E+01  .110E+02 Return
 Return

Mesh Node  1321
Position  .290E+02 -.800E+01  .110E+02 Return
 Return

Mesh Node  1322
Position  .290E+02  .800E+01  .110E+02 Return
 Return

Mesh Element  13  Connectivity  1311,1312,1322,1321  Return  Return

Save  Return 
