#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Computes the figures of tests/journal_stats_test.cpp apart from the program:
# r with the statistics module, the exact p of the small fixtures from every
# permutation, the p of the larger ones from a million numpy shuffles, the
# reference outputs of the generator, and the counts of the same generator and
# shuffle written again here. Needs python3 and python3-numpy (Debian).
#   /usr/bin/python3 tests/journal_stats_table.py
import itertools, statistics, math
import numpy as np
M=(1<<64)-1
def splitmix(seed, k):
    s=seed; out=[]
    for _ in range(k):
        s=(s+0x9e3779b97f4a7c15)&M; z=s
        z=((z^(z>>30))*0xbf58476d1ce4e5b9)&M
        z=((z^(z>>27))*0x94d049bb133111eb)&M
        out.append(z^(z>>31))
    return out
def rotl(x,k): return ((x<<k)|(x>>(64-k)))&M
def xoshiro(s,k):
    s=list(s); out=[]
    for _ in range(k):
        out.append((rotl((s[1]*5)&M,7)*9)&M)
        t=(s[1]<<17)&M
        s[2]^=s[0]; s[3]^=s[1]; s[1]^=s[2]; s[0]^=s[3]; s[2]^=t; s[3]=rotl(s[3],45)
    return out
print("splitmix64(0):", [hex(v) for v in splitmix(0,3)])
print("xoshiro256** {1,2,3,4}:", xoshiro([1,2,3,4],4))
print("xoshiro256** seeded 42:", [hex(v) for v in xoshiro(splitmix(42,4),3)])

def exact(x,y):
    r=statistics.correlation(x,y)
    n=len(x); sx=sum(x); sy=sum(y)
    obs=abs(n*sum(a*b for a,b in zip(x,y))-sx*sy)
    cnt=tot=0
    for perm in itertools.permutations(y):
        tot+=1
        if abs(n*sum(a*b for a,b in zip(x,perm))-sx*sy)>=obs: cnt+=1
    return r, cnt/tot
fix={
 "falling_line":([100,50,0,-50,-100,17],[1,2,3,4,5,3]),
 "weak":([-63,29,100,-25,50,-100,12,88],[3,3,4,2,5,1,2,3]),
 "ties":([0,0,50,50,-50,-50,100],[2,3,3,4,2,1,5]),
 "two":([10,-10],[1,5]),
 "strong_eight":([100,80,60,40,20,0,-20,-40],[5,5,4,4,3,2,2,1]),
}
for k,(x,y) in fix.items():
    r,p=exact(x,y); print(f"{k}: r={r:.12f} p={p:.12f}")

# forty_days: a month and more, following the emotional cycle
rng=np.random.default_rng(11)
x=[int(round(100*math.sin(2*math.pi*d/28))) for d in range(40)]
y=[int(v) for v in np.clip(np.round(3+0.5*np.array(x)/100+rng.normal(0,1.2,40)),1,5)]
print("mid x",x); print("mid y",y)
xa=np.array(x); ya=np.array(y); n=40
obs=abs(n*(xa*ya).sum()-xa.sum()*ya.sum())
N=1000000; cnt=0
for _ in range(N//20000):
    P=np.array([rng.permutation(ya) for _ in range(20000)])
    s=np.abs(n*(P*xa).sum(axis=1)-xa.sum()*ya.sum())
    cnt+=int((s>=obs).sum())
print(f"mid: r={statistics.correlation(x,y):.12f} p~{cnt/N:.6f} (N={N})")

# The same generator and shuffle as the program, written again here: the
# count of shuffles as large as the observed one, for the fixed seed.
class X:
    def __init__(s,seed): s.s=splitmix(seed,4)
    def next(s):
        st=s.s; r=(rotl((st[1]*5)&M,7)*9)&M; t=(st[1]<<17)&M
        st[2]^=st[0]; st[3]^=st[1]; st[1]^=st[2]; st[0]^=st[3]; st[2]^=t; st[3]=rotl(st[3],45); return r
    def below(s,n):
        limit=M-((M%n)+1)%n
        v=s.next()
        while v>limit: v=s.next()
        return v%n
def perm_p(x,y,shuffles,seed):
    n=len(x); sx=sum(x); sy=sum(y); obs=abs(n*sum(a*b for a,b in zip(x,y))-sx*sy)
    g=X(seed); v=list(y); k=0
    for _ in range(shuffles):
        for i in range(len(v),1,-1):
            j=g.below(i); v[i-1],v[j]=v[j],v[i-1]
        if abs(n*sum(a*b for a,b in zip(x,v))-sx*sy)>=obs: k+=1
    return k
k=perm_p(*fix["weak"],10000,0x51564A4E2026); print("weak, seed QVJN2026: k =",k,"p =",(k+1)/10001)
k=perm_p(x,y,10000,0x51564A4E2026); print("mid, seed QVJN2026: k =",k,"p =",(k+1)/10001)

# thirty_six_loose: hardly following the intellectual cycle
rng=np.random.default_rng(3)
x=[int(round(100*math.sin(2*math.pi*d/33))) for d in range(36)]
y=[int(v) for v in np.clip(np.round(3+0.35*np.array(x)/100+rng.normal(0,1.3,36)),1,5)]
print("loose x",x); print("loose y",y)
xa=np.array(x); ya=np.array(y); n=len(x)
obs=abs(n*(xa*ya).sum()-xa.sum()*ya.sum())
N=1000000; cnt=0
for _ in range(N//20000):
    P=np.array([rng.permutation(ya) for _ in range(20000)])
    cnt+=int((np.abs(n*(P*xa).sum(axis=1)-xa.sum()*ya.sum())>=obs).sum())
print(f"loose: r={statistics.correlation(x,y):.12f} p~{cnt/N:.6f} (N={N})")
k=perm_p(x,y,10000,0x51564A4E2026); print("loose, seed: k =",k)
